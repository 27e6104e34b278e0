import QtQuick
import Vantora

// One fact about the movie in a rounded chip: an icon and a short text (the text may be empty).
Rectangle {
    id: chip
    property string icon
    property string text
    // What the fact is, for assistive technology ("Runtime").
    property string label

    implicitWidth: row.implicitWidth + 24
    implicitHeight: 34
    radius: height / 2
    color: Qt.rgba(1, 0.42, 0.21, 0.12)
    border.color: Qt.rgba(1, 0.42, 0.21, 0.35)
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + text

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Icon { name: chip.icon; size: 16; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
        Text {
            textFormat: Text.PlainText
            text: chip.text
            color: Theme.textPrimary
            font.pixelSize: 13
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
    }
}
