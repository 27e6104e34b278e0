import QtQuick
import QtQuick.Controls
import Vantora

// The "Playback Speed" dialog. Choosing a speed sets it; tapping outside closes without a change.
Dialog {
    id: dialog
    required property var screen
    readonly property bool wanted: screen.controls.speedMenuOpen

    objectName: "speedMenu"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 300
    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    padding: 12
    topPadding: 4

    onWantedChanged: wanted ? open() : close()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    onClosed: if (screen.controls.speedMenuOpen) screen.controls.closeSpeedMenu()

    background: Rectangle {
        // A popup is no item: the dialog's role sits on its frame.
        Accessible.role: Accessible.Dialog
        Accessible.name: "Playback Speed"
        radius: 16
        color: "#161B22"
        border.color: Qt.rgba(1, 1, 1, 0.12)
        border.width: 1
    }
    header: Text {
        textFormat: Text.PlainText
        text: "Playback Speed"
        color: "white"
        font.pixelSize: 18
        font.bold: true
        padding: 20
        bottomPadding: 8
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Column {
        width: parent.width
        spacing: 4
        Repeater {
            model: dialog.screen.controls.speedOptions
            delegate: Rectangle {
                id: entry
                required property var modelData
                readonly property bool chosen: modelData.speed === dialog.screen.controls.playbackSpeed
                objectName: "speed-" + modelData.label
                width: parent.width
                height: 44
                radius: 8
                color: chosen ? Qt.rgba(1, 0.42, 0.21, 0.18) : entryMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
                Text {
                    textFormat: Text.PlainText
                    anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                    text: entry.modelData.label
                    color: entry.chosen ? Theme.accent : "white"
                    font.pixelSize: 15
                    font.weight: entry.chosen ? Font.DemiBold : Font.Normal
                }
                Icon {
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    name: "check"
                    size: 18
                    color: Theme.accent
                    visible: entry.chosen
                }
                MouseArea {
                    id: entryMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: dialog.screen.controls.choosePlaybackSpeed(entry.modelData.speed)
                }
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: chosen
                Accessible.onPressAction: dialog.screen.controls.choosePlaybackSpeed(entry.modelData.speed)
            }
        }
    }
}
