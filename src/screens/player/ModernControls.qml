import QtQuick
import QtQuick.Layouts
import Vantora

// The overlay over the picture: gradients for legibility, subtitles and full-screen buttons at the top
// right, the large play/pause in the centre, and at the bottom either the seek bar with its row of
// controls (movies and episodes) or the LIVE badge (live channels).
Item {
    id: controls
    required property var screen
    readonly property var player: screen.player
    readonly property bool playing: player ? player.playing : false

    Rectangle {
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 100
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.7) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    Rectangle {
        anchors { bottom: parent.bottom; left: parent.left; right: parent.right }
        height: controls.screen.isLive ? 80 : 140
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
        }
    }

    Row {
        anchors { top: parent.top; right: parent.right; margins: 16 }
        spacing: 12
        ControlButton {
            objectName: "subtitlesButton"
            visible: !controls.screen.isLive
            icon: "subtitles"
            iconColor: controls.screen.controls.subtitlesEnabled ? "#FF3D00" : Qt.rgba(1, 1, 1, 0.7)
            accessibleName: "Subtitles"
            onActivated: controls.screen.controls._toggleSubtitleOptions()
        }
        ControlButton {
            objectName: "fullScreenButton"
            icon: controls.screen.controls.isFullScreen ? "fullscreen_exit" : "fullscreen"
            accessibleName: controls.screen.controls.isFullScreen ? "Exit full screen" : "Full screen"
            onActivated: controls.screen.controls._toggleFullScreen()
        }
    }

    Rectangle {
        objectName: "centrePlayPauseButton"
        anchors.centerIn: parent
        width: 80
        height: 80
        radius: 40
        color: centreMouse.pressed ? Qt.rgba(1, 1, 1, 0.2) : Qt.rgba(0, 0, 0, 0.5)
        border.color: Qt.rgba(1, 1, 1, 0.3)
        border.width: 1
        Icon {
            anchors.centerIn: parent
            name: controls.playing ? "pause" : "play_arrow"
            size: 44
        }
        MouseArea {
            id: centreMouse
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: controls.screen.playOrPause()
        }
        Accessible.role: Accessible.Button
        Accessible.name: controls.playing ? "Pause" : "Play"
        Accessible.onPressAction: controls.screen.playOrPause()
    }

    ColumnLayout {
        visible: !controls.screen.isLive
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        spacing: 16

        VideoProgressBar {
            objectName: "videoProgressBar"
            Layout.fillWidth: true
            player: controls.player
            playedColor: "#00D9FF"
            bufferedColor: Qt.rgba(1, 1, 1, 0.3)
            backgroundColor: Qt.rgba(1, 1, 1, 0.1)
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                textFormat: Text.PlainText
                objectName: "timeText"
                text: controls.player
                      ? controls.screen._formatDuration(controls.player.position) + " / "
                        + controls.screen._formatDuration(controls.player.duration)
                      : "00:00 / 00:00"
                color: "white"
                font.pixelSize: 14
                font.weight: Font.Medium
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Item { Layout.fillWidth: true }
            ControlButton {
                objectName: "skipBackButton"
                icon: "replay_10"
                accessibleName: "Skip back 10 seconds"
                onActivated: controls.screen._seekRelative(-10)
            }
            ControlButton {
                objectName: "playPauseButton"
                isLarge: true
                icon: controls.playing ? "pause" : "play_arrow"
                accessibleName: controls.playing ? "Pause" : "Play"
                onActivated: controls.screen.playOrPause()
            }
            ControlButton {
                objectName: "skipForwardButton"
                icon: "forward_10"
                accessibleName: "Skip forward 10 seconds"
                onActivated: controls.screen._seekRelative(10)
            }
            Item { Layout.fillWidth: true }
            ControlButton {
                objectName: "volumeButton"
                icon: controls.screen.controls.isMuted ? "volume_off" : "volume_up"
                accessibleName: controls.screen.controls.isMuted ? "Unmute" : "Volume"
                onActivated: controls.screen.controls._toggleVolumeSlider()
            }
            Rectangle {
                objectName: "speedChip"
                implicitWidth: speedText.implicitWidth + 28
                implicitHeight: 36
                radius: 18
                color: speedMouse.pressed ? Qt.rgba(1, 1, 1, 0.2) : Qt.rgba(0, 0, 0, 0.5)
                border.color: Qt.rgba(1, 1, 1, 0.3)
                border.width: 1
                Text {
                    textFormat: Text.PlainText
                    id: speedText
                    anchors.centerIn: parent
                    text: controls.screen.controls.playbackSpeedLabel
                    color: "white"
                    font.pixelSize: 14
                    font.bold: true
                }
                MouseArea {
                    id: speedMouse
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: controls.screen.controls._showSpeedMenu()
                }
                Accessible.role: Accessible.Button
                Accessible.name: "Playback speed " + speedText.text
                Accessible.onPressAction: controls.screen.controls._showSpeedMenu()
            }
        }
    }

    Rectangle {
        objectName: "liveBadge"
        visible: controls.screen.isLive
        anchors { right: parent.right; bottom: parent.bottom; margins: 20 }
        width: liveRow.implicitWidth + 24
        height: 28
        radius: 6
        color: "#FF3B30"
        Row {
            id: liveRow
            anchors.centerIn: parent
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: "white"
            }
            Text {
                textFormat: Text.PlainText
                text: "LIVE"
                color: "white"
                font.pixelSize: 13
                font.bold: true
                font.letterSpacing: 1
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
