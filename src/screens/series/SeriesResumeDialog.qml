import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantora

// Offers to resume a partly watched episode; a tap outside (or Escape) closes it and plays nothing.
Popup {
    id: dialog
    objectName: "seriesResumeDialog"
    required property var screen
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 420, 420)
    modal: true
    focus: true
    padding: 28
    visible: screen.resumeDialogOpen
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    onOpened: resumeButton.forceActiveFocus()
    onClosed: if (screen.resumeDialogOpen) screen.dismissResumeDialog()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    background: Rectangle { radius: 24; color: "#1A1A1A"; border.color: Qt.rgba(1, 1, 1, 0.1) }

    component DialogButton: Button {
        id: button
        property bool filled: false
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 48
        focusPolicy: Qt.StrongFocus
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        contentItem: Text {
            textFormat: Text.PlainText
            text: button.text
            color: "white"
            font.pixelSize: 15
            font.bold: button.filled
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 14
            color: button.filled ? "#FF6B35" : "transparent"
            border.width: button.activeFocus ? 3 : (button.filled ? 0 : 1)
            border.color: button.activeFocus ? "white" : Qt.rgba(1, 1, 1, 0.4)
        }
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
    }

    contentItem: ColumnLayout {
        spacing: 16
        Accessible.role: Accessible.Dialog
        Accessible.name: "Resume Playback"
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "play_circle_outline"
            size: 64
            color: "#FF6B35"
        }
        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: "Resume Playback"
            color: "white"
            font.pixelSize: 22
            font.bold: true
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            objectName: "resumeText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: dialog.screen.resumeText
            color: Theme.textSecondary
            font.pixelSize: 15
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ProgressIndicatorBar {
            Layout.fillWidth: true
            Layout.preferredHeight: 6
            progress: dialog.screen.resumeFraction
            progressColor: "#FF6B35"
            backgroundColor: "#2A2A2A"
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 12
            DialogButton {
                objectName: "startOverButton"
                text: "Start Over"
                onClicked: dialog.screen.startOverChosen()
            }
            DialogButton {
                id: resumeButton
                objectName: "resumeButton"
                text: "Resume"
                filled: true
                onClicked: dialog.screen.resumeChosen()
            }
        }
    }
}
