import QtQuick
import QtQuick.Layouts
import Vantora

// The catch-up player: black, its body reaching behind a transparent title bar (back button, programme
// pill). The body shows the loading view, the picture with the plain control set, or the error box.
// The video view stays in the scene in every state: its render context must exist before the stream is
// opened, while the loading view still covers it.
Rectangle {
    id: view
    required property var screen
    readonly property var player: screen.player
    readonly property bool playing: player ? player.playing : false
    readonly property bool showingPicture: !screen.isLoading && screen.errorMessage === ""
    property bool controlsShown: true
    // The window's state before full screen, put back on leaving it.
    property int windowVisibilityBefore: Window.Windowed
    color: "black"

    Component.onCompleted: forceActiveFocus()

    // Keys users know from other desktop players. A focused button takes Space and Enter itself.
    Keys.onPressed: (event) => {
        switch (event.key) {
        case Qt.Key_Space:
            view.screen.playOrPause()
            break
        case Qt.Key_Left:
            view.screen._seekRelative(-10)
            break
        case Qt.Key_Right:
            view.screen._seekRelative(10)
            break
        case Qt.Key_F:
            view.screen._toggleFullScreen()
            break
        case Qt.Key_Escape:
        case Qt.Key_Back:
            view.screen._handleEscape()
            break
        default:
            return
        }
        event.accepted = true
    }

    // Full screen is the window's: it leaves with the screen too.
    Connections {
        target: view.screen
        function onFullScreenChanged() { view.followFullScreen() }
    }
    function followFullScreen() {
        const window = view.Window.window
        if (!window)
            return
        if (view.screen.isFullScreen && window.visibility !== Window.FullScreen) {
            view.windowVisibilityBefore = window.visibility
            window.visibility = Window.FullScreen
        } else if (!view.screen.isFullScreen && window.visibility === Window.FullScreen) {
            window.visibility = view.windowVisibilityBefore
        }
    }
    Component.onDestruction: {
        const window = view.Window.window
        if (window && view.screen.isFullScreen && window.visibility === Window.FullScreen)
            window.visibility = view.windowVisibilityBefore
    }

    Item {
        id: body
        anchors { fill: parent; bottomMargin: 10 }

        // The picture, fitted inside the body on black (the engine keeps its shape and centres it).
        VideoView {
            id: video
            objectName: "videoView"
            anchors.fill: parent
            player: view.player
            Accessible.role: Accessible.Animation
            Accessible.name: "Video"
        }

        // A tap that no control takes shows or hides the controls.
        MouseArea {
            objectName: "pictureTapArea"
            anchors.fill: parent
            enabled: view.showingPicture
            onClicked: view.controlsShown = !view.controlsShown
        }

        Item {
            id: controls
            objectName: "catchupControls"
            anchors.fill: parent
            visible: view.showingPicture && view.controlsShown

            Rectangle {
                anchors { bottom: parent.bottom; left: parent.left; right: parent.right }
                height: 120
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
                }
            }

            RowLayout {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
                spacing: 14

                ControlButton {
                    objectName: "playPauseButton"
                    icon: view.playing ? "pause" : "play_arrow"
                    accessibleName: view.playing ? "Pause" : "Play"
                    onActivated: view.screen.playOrPause()
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "positionText"
                    text: view.player ? view.screen._formatPosition(view.player.position) : "00:00"
                    color: "white"
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Position " + text
                }
                VideoProgressBar {
                    objectName: "seekBar"
                    Layout.fillWidth: true
                    player: view.player
                    playedColor: Theme.accent
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "durationText"
                    text: view.player ? view.screen._formatPosition(view.player.duration) : "00:00"
                    color: Theme.textSecondary
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Duration " + text
                }
                ControlButton {
                    objectName: "fullScreenButton"
                    icon: view.screen.isFullScreen ? "fullscreen_exit" : "fullscreen"
                    accessibleName: view.screen.isFullScreen ? "Exit full screen" : "Full screen"
                    onActivated: view.screen._toggleFullScreen()
                }
            }
        }

        Rectangle {
            objectName: "loadingView"
            anchors.fill: parent
            color: "black"
            visible: view.screen.isLoading
            Column {
                anchors.centerIn: parent
                spacing: 16
                PlaybackSpinner {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 72
                    height: 72
                    boxRadius: 16
                    arcColor: "#FF6B35"
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Loading catch-up stream..."
                    color: "white"
                    font.pixelSize: 15
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Rectangle {
            objectName: "errorView"
            anchors.fill: parent
            color: "black"
            visible: !view.screen.isLoading && view.screen.errorMessage !== ""
            PlaybackErrorBox {
                anchors.centerIn: parent
                maximumWidth: Math.min(520, parent.width - 48)
                message: view.screen.errorMessage
            }
        }
    }

    // The title bar, over the body: back to the guide, and the programme's name.
    Item {
        id: titleBar
        objectName: "titleBar"
        visible: !view.screen.isFullScreen
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 64

        Rectangle {
            id: backButton
            objectName: "backButton"
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            width: 40
            height: 40
            radius: 10
            color: backMouse.pressed ? Qt.rgba(1, 1, 1, 0.25) : backMouse.containsMouse ? Qt.rgba(0, 0, 0, 0.7) : Qt.rgba(0, 0, 0, 0.5)
            border.color: activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.15)
            border.width: activeFocus ? 2 : 1
            activeFocusOnTab: true
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                    event.accepted = true
                    view.screen.close()
                }
            }
            Icon { anchors.centerIn: parent; name: "arrow_back"; size: 22 }
            MouseArea {
                id: backMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: view.screen.close()
            }
            Accessible.role: Accessible.Button
            Accessible.name: "Back"
            Accessible.onPressAction: view.screen.close()
        }

        Rectangle {
            objectName: "programmePill"
            anchors.centerIn: parent
            width: Math.min(historyIcon.implicitWidth + pillRow.spacing + programmeTitle.implicitWidth + 32,
                            parent.width - 2 * (backButton.width + 24), 720)
            height: 36
            radius: 18
            color: Qt.rgba(0, 0, 0, 0.5)
            border.color: Qt.rgba(1, 1, 1, 0.15)
            border.width: 1
            Row {
                id: pillRow
                anchors { verticalCenter: parent.verticalCenter; left: parent.left; leftMargin: 16 }
                width: parent.width - 32
                spacing: 8
                Icon {
                    id: historyIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: "history"
                    size: 18
                    color: "#FF6B35"
                }
                Text {
                    textFormat: Text.PlainText
                    id: programmeTitle
                    objectName: "programmeTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, pillRow.width - historyIcon.width - pillRow.spacing)
                    text: view.screen.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "white"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
        }
    }
}
