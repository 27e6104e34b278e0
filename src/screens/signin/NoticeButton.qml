import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantora

// A notice's button; `primary` ones are filled with the accent gradient.
Button {
    id: button
    property bool primary: false
    property string iconName
    Layout.fillWidth: true
    Layout.preferredWidth: 1 // buttons side by side share the row equally
    Layout.preferredHeight: 50
    font.pixelSize: 15
    font.bold: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            spacing: 8
            anchors.centerIn: parent
            Icon {
                visible: button.iconName !== ""
                name: button.iconName
                size: 20
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: button.text
                font: button.font
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    background: Rectangle {
        radius: 12
        color: button.primary ? Theme.accent : Qt.rgba(1, 1, 1, button.down ? 0.16 : 0.08)
        border.color: button.visualFocus ? "white" : button.primary ? "transparent" : Theme.glassBorder
        border.width: button.visualFocus ? 2 : 1
        gradient: button.primary ? accentGradient : null
        Gradient {
            id: accentGradient
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.accent }
            GradientStop { position: 1; color: Theme.accentEnd }
        }
    }
}
