import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantora

// Offers to resume a partly watched movie; a tap outside closes it and opens nothing.
Popup {
    id: dialog
    objectName: "movieResumeDialog"
    required property var screen
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 420, 420)
    modal: true
    focus: true
    padding: 24
    visible: screen.resumePromptOpen
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    onClosed: if (screen.resumePromptOpen) screen.dismissResumePrompt()
    // Enter resumes, as the main button of every dialog does; Tab reaches "START OVER".
    onOpened: resumeButton.forceActiveFocus()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    background: Rectangle { radius: 20; color: "#161B22"; border.color: Theme.glassBorder }

    readonly property var prompt: screen.resumePrompt

    contentItem: ColumnLayout {
        spacing: 14
        Accessible.role: Accessible.Dialog
        Accessible.name: "Resume Playback"
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 64; height: 64; radius: 16
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.accent }
                GradientStop { position: 1; color: Theme.accentEnd }
            }
            Icon { anchors.centerIn: parent; name: "play_arrow"; size: 36 }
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
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: dialog.prompt.name || ""
            color: Theme.textSecondary
            font.pixelSize: 15
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: box.implicitHeight + 28
            radius: 12
            color: "#0D1117"
            border.color: "#2A2A2A"
            ColumnLayout {
                id: box
                anchors.fill: parent
                anchors.margins: 14
                spacing: 10
                RowLayout {
                    Text { textFormat: Text.PlainText; text: "You were at:"; color: Theme.textSecondary; font.pixelSize: 14; Layout.fillWidth: true }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "resumePosition"
                        text: dialog.prompt.position || ""
                        color: Theme.accent
                        font.pixelSize: 14
                        font.bold: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "You were at: " + text
                    }
                }
                RowLayout {
                    Text { textFormat: Text.PlainText; text: "Total duration:"; color: Theme.textSecondary; font.pixelSize: 14; Layout.fillWidth: true }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "resumeDuration"
                        text: dialog.prompt.duration || ""
                        color: "white"
                        font.pixelSize: 14
                        Accessible.role: Accessible.StaticText
                        Accessible.name: "Total duration: " + text
                    }
                }
                ProgressIndicatorBar {
                    Layout.fillWidth: true
                    height: 6
                    progress: dialog.prompt.fraction || 0
                    backgroundColor: "#2A2A2A"
                    progressColor: Theme.accent
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "resumeCompleted"
                    text: dialog.prompt.completed || ""
                    color: Theme.textSecondary
                    font.pixelSize: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Button {
                id: startOverButton
                objectName: "startOverButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 48
                text: "START OVER"
                flat: true
                focusPolicy: Qt.StrongFocus
                onClicked: dialog.screen.startOverChosen()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: "START OVER"
                    color: "white"
                    font.bold: true
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 12
                    color: "transparent"
                    border.width: startOverButton.activeFocus ? 3 : 1
                    border.color: startOverButton.activeFocus ? "white" : Theme.accent
                }
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: clicked()
            }
            Button {
                id: resumeButton
                objectName: "resumeButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 48
                text: "RESUME"
                icon.source: ""
                focusPolicy: Qt.StrongFocus
                onClicked: dialog.screen.resumeChosen()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                contentItem: Item {
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Icon { name: "play_arrow"; size: 20; anchors.verticalCenter: parent.verticalCenter }
                        Text { textFormat: Text.PlainText; text: "RESUME"; color: "white"; font.bold: true; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
                background: Rectangle {
                    radius: 12
                    color: Theme.accent
                    border.width: resumeButton.activeFocus ? 3 : 0
                    border.color: "white"
                }
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: clicked()
            }
        }
    }
}
