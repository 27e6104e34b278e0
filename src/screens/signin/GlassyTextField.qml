import QtQuick
import QtQuick.Controls
import Vantora

// A labelled field: the label above a rounded translucent box with an icon, a one-line input and an
// optional button at its end. Enter or Return in the input emits `accepted`.
Column {
    id: field
    signal accepted()
    property string label
    property string icon
    property bool obscureText: false
    property alias text: input.text
    property alias input: input
    default property alias suffix: suffixSlot.data
    spacing: 8

    Text {
        textFormat: Text.PlainText
        text: field.label
        color: Theme.textSecondary
        font.pixelSize: 14
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }

    Rectangle {
        width: field.width
        height: 56
        radius: 14
        color: Theme.glass
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? Theme.accent : Theme.glassBorder

        Icon {
            id: leading
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: field.icon
            size: 22
            color: input.activeFocus ? Theme.accent : Theme.textSecondary
        }

        TextField {
            id: input
            anchors.left: leading.right
            anchors.leftMargin: 8
            anchors.right: suffixSlot.left
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: "Enter your " + field.label
            placeholderTextColor: Qt.rgba(1, 1, 1, 0.35)
            echoMode: field.obscureText ? TextInput.Password : TextInput.Normal
            color: "white"
            font.pixelSize: 16
            background: null
            selectByMouse: true
            Accessible.name: field.label
            Accessible.role: Accessible.EditableText
            Accessible.passwordEdit: field.obscureText
            onAccepted: field.accepted()
        }

        Item {
            id: suffixSlot
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: parent.height
        }
    }
}
