import QtQuick
import QtQuick.Controls
import Vantora

// The subtitle panel: a switch for subtitles and, while they are on, "None" and the engine's tracks.
Rectangle {
    id: panel
    required property var screen
    property var options: []
    readonly property int selection: screen.controls.selectedSubtitleIndex

    function refresh() { options = screen.controls._buildModernSubtitleSelection() }
    Component.onCompleted: refresh()
    onSelectionChanged: refresh()
    Connections {
        target: panel.screen.player
        function onTracksChanged() { panel.refresh() }
    }

    Accessible.role: Accessible.Pane
    Accessible.name: "Subtitles"

    width: 280
    height: Math.min(400, header.height + (panel.screen.controls.subtitlesEnabled ? list.contentHeight + 16 : 0) + 24)
    radius: 14
    color: Qt.rgba(0.06, 0.07, 0.09, 0.95)
    border.color: Qt.rgba(1, 1, 1, 0.12)
    border.width: 1

    Row {
        id: header
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: 12 }
        height: 40
        spacing: 10
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "subtitles"
            size: 22
            color: Theme.accent
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: header.width - 22 - subtitleSwitch.width - 20
            text: "Subtitles"
            color: "white"
            font.pixelSize: 16
            font.bold: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Switch {
            id: subtitleSwitch
            objectName: "subtitlesSwitch"
            anchors.verticalCenter: parent.verticalCenter
            checked: panel.screen.controls.subtitlesEnabled
            onToggled: panel.screen.controls.setSubtitlesEnabled(checked)
            Accessible.role: Accessible.CheckBox
            Accessible.name: "Subtitles"
            Accessible.onPressAction: toggle()
        }
    }

    ListView {
        id: list
        objectName: "subtitleOptions"
        visible: panel.screen.controls.subtitlesEnabled
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom; margins: 12; topMargin: 8 }
        clip: true
        spacing: 4
        model: panel.options
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: SubtitleOption {
            required property var modelData
            width: ListView.view.width
            label: modelData.label
            selected: modelData.selected
            onActivated: panel.screen.controls.chooseSubtitleOption(modelData.index)
        }
    }
}
