import QtQuick
import Vantora

// The red-tinted box under the button; takes no space without a message.
Rectangle {
    id: box
    property string message
    visible: message !== ""
    height: visible ? row.implicitHeight + 28 : 0
    radius: 12
    color: Qt.rgba(0.94, 0.27, 0.27, 0.14)
    border.color: Qt.rgba(0.94, 0.27, 0.27, 0.5)

    Row {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 14
        spacing: 10
        Icon { name: "error_outline"; size: 22; color: Theme.error }
        Text {
            textFormat: Text.PlainText
            width: row.width - 32
            text: box.message
            color: "white"
            font.pixelSize: 14
            wrapMode: Text.Wrap
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }
}
