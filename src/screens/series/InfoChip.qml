import QtQuick
import Vantora

// One fact about the series: an icon and its label, small, above the value (which may be empty).
Rectangle {
    id: chip
    property string icon
    property string label
    property string value

    implicitWidth: Math.max(column.implicitWidth, 60) + 28
    implicitHeight: column.implicitHeight + 20
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.06)
    border.color: Qt.rgba(1, 1, 1, 0.12)
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    Column {
        id: column
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Row {
            spacing: 5
            Icon { name: chip.icon; size: 14; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                text: chip.label
                color: Theme.textSecondary
                font.pixelSize: 11
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
        }
        Text {
            textFormat: Text.PlainText
            text: chip.value
            color: "white"
            font.pixelSize: 14
            font.weight: Font.Medium
            Accessible.ignored: true
        }
    }
}
