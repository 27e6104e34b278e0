import QtQuick
import Vantora

// The players' error message: a red-tinted box with an error icon above the centred text.
Rectangle {
    id: box
    property string message
    // The widest the box may grow (the text wraps beyond it).
    property real maximumWidth: 480
    width: Math.min(maximumWidth, errorColumn.implicitWidth + 48)
    height: errorColumn.implicitHeight + 40
    radius: 14
    color: Qt.rgba(0.94, 0.27, 0.27, 0.08)
    border.color: Qt.rgba(0.94, 0.27, 0.27, 0.6)
    border.width: 1

    Column {
        id: errorColumn
        anchors.centerIn: parent
        width: Math.min(implicitWidth, box.maximumWidth - 48)
        spacing: 12
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 44
            color: Theme.error
        }
        Text {
            textFormat: Text.PlainText
            objectName: "errorText"
            width: Math.min(implicitWidth, box.maximumWidth - 48)
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: box.message
            color: "white"
            font.pixelSize: 15
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}
