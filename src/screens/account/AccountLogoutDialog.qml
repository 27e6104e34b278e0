import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantora

// Asks before signing out. Only "Logout" signs out; "Cancel", Escape and a click outside do nothing.
Popup {
    id: dialog
    objectName: "logoutDialog"
    required property var screen
    // Where focus goes back to once the dialog has closed.
    property Item returnFocusTo
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 400, 400)
    modal: true
    padding: 24
    visible: screen.logoutConfirmOpen
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    onOpened: cancelButton.forceActiveFocus(Qt.TabFocusReason)
    onClosed: {
        if (screen.logoutConfirmOpen)
            screen.answerLogout(false)
        if (returnFocusTo && returnFocusTo.visible)
            returnFocusTo.forceActiveFocus(Qt.TabFocusReason)
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    background: Rectangle { radius: 16; color: "#161B22"; border.color: Theme.glassBorder }

    contentItem: ColumnLayout {
        spacing: 12
        Accessible.role: Accessible.Dialog
        Accessible.name: "Confirm Logout"
        Text {
            textFormat: Text.PlainText
            text: "Confirm Logout"
            color: "white"
            font.pixelSize: 20
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: "Are you sure you want to logout?"
            color: Theme.textSecondary
            font.pixelSize: 15
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            Layout.topMargin: 8
            Layout.alignment: Qt.AlignRight
            spacing: 8
            ChoiceButton {
                id: cancelButton
                objectName: "cancelButton"
                text: "Cancel"
                textColor: Theme.accent
                onClicked: dialog.screen.answerLogout(false)
            }
            ChoiceButton {
                objectName: "confirmLogoutButton"
                text: "Logout"
                textColor: Theme.error
                onClicked: dialog.screen.answerLogout(true)
            }
        }
    }

    // A text button of the dialog: Enter, Space or a click answers.
    component ChoiceButton: Button {
        id: choice
        property color textColor
        flat: true
        font.pixelSize: 15
        font.bold: true
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        contentItem: Text {
            textFormat: Text.PlainText
            text: choice.text
            font: choice.font
            color: choice.textColor
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            implicitWidth: 88
            implicitHeight: 40
            radius: 8
            color: choice.down ? Qt.rgba(1, 1, 1, 0.14) : choice.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            border.width: 2
            border.color: choice.activeFocus ? Theme.accent : "transparent"
        }
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
    }
}
