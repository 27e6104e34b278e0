import QtQuick
import QtQuick.Controls
import Vantora

// The player screen: a top bar with the item's name and a back control (hidden in full screen), then by
// kind of item: the player above the programme guide panel (live, 2 : 2), the player above the movie
// details panel (movie, 3 : 2), or the player alone (episode). In full screen the player fills the body.
Rectangle {
    id: view
    required property var screen
    readonly property string kind: screen.streamType === "live" || screen.streamType === "movie" ? screen.streamType : "other"
    readonly property bool panelShown: !screen.controls.isFullScreen && kind !== "other"
    color: "black"

    // The keys of desktop players. Escape leaves full screen, then closes a panel; otherwise it is left
    // to the application, which goes back.
    readonly property var shortcuts: [
        ["Space, K", "Play or pause"], ["Left, Right", "Seek 10 seconds"], ["Up, Down", "Volume 5 %"],
        ["M", "Mute"], ["F, F11", "Full screen"], ["C", "Subtitles"], ["[, ]", "Slower, faster"],
        ["Escape", "Leave full screen, close a panel, go back"], ["?, F1", "Keyboard shortcuts"]
    ]
    focus: true
    Keys.onPressed: event => {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return
        const s = view.screen
        const c = s.controls
        c.showControlsForInput()
        let handled = true
        switch (event.key) {
        case Qt.Key_Space:
        case Qt.Key_K: s.playOrPause(); break
        case Qt.Key_Left: if (!s.isLive) s._seekRelative(-10); break
        case Qt.Key_Right: if (!s.isLive) s._seekRelative(10); break
        case Qt.Key_Up: c.setVolumeFromSlider(Math.min(20, Math.round((c.isMuted ? 0 : c.volume) * 20) + 1) / 20); break
        case Qt.Key_Down: c.setVolumeFromSlider(Math.max(0, Math.round(c.volume * 20) - 1) / 20); break
        case Qt.Key_M: c.toggleMute(); break
        case Qt.Key_F:
        case Qt.Key_F11: c._toggleFullScreen(); break
        case Qt.Key_C: if (!s.isLive && !c.showSubtitleOptions) c._toggleSubtitleOptions(); break
        case Qt.Key_BracketLeft: view.stepSpeed(-1); break
        case Qt.Key_BracketRight: view.stepSpeed(1); break
        case Qt.Key_Escape:
            if (c.isFullScreen) c._toggleFullScreen()
            else if (c.showSubtitleOptions) c._toggleSubtitleOptions()
            else if (c.showVolumeSlider) c._toggleVolumeSlider()
            else handled = false
            break
        default: handled = false
        }
        event.accepted = handled
    }
    function stepSpeed(direction) {
        const options = screen.controls.speedOptions
        let index = options.findIndex(o => o.speed === screen.controls.playbackSpeed)
        if (index < 0)
            index = options.findIndex(o => o.speed === 1)
        const next = Math.max(0, Math.min(options.length - 1, index + direction))
        if (options[next].speed !== screen.controls.playbackSpeed)
            screen.controls.choosePlaybackSpeed(options[next].speed)
    }

    // Full screen is the window's too; leaving it gives the window back its earlier state.
    readonly property bool fullScreen: screen.controls.isFullScreen
    property int visibilityBefore: Window.Windowed
    onFullScreenChanged: applyWindowState(fullScreen)
    Component.onDestruction: applyWindowState(false)
    function applyWindowState(full) {
        const w = view.Window.window
        if (!w)
            return
        if (full && w.visibility !== Window.FullScreen) {
            visibilityBefore = w.visibility
            w.showFullScreen()
        } else if (!full && w.visibility === Window.FullScreen) {
            if (visibilityBefore === Window.Maximized)
                w.showMaximized()
            else
                w.showNormal()
        }
    }

    Rectangle {
        id: topBar
        objectName: "playerTopBar"
        visible: !view.screen.controls.isFullScreen
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: visible ? 56 : 0
        color: "black"

        Rectangle {
            id: backButton
            objectName: "backButton"
            anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
            width: 40
            height: 40
            radius: 20
            color: backMouse.pressed ? Qt.rgba(1, 1, 1, 0.2) : backMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            Icon { anchors.centerIn: parent; name: "arrow_back"; size: 24 }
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
        Text {
            textFormat: Text.PlainText
            anchors { left: backButton.right; leftMargin: 12; right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            text: view.screen.title
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: 18
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Item {
        id: body
        anchors { top: topBar.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        VideoPlayerContent {
            id: playerArea
            objectName: "playerArea"
            screen: view.screen
            anchors { top: parent.top; left: parent.left; right: parent.right }
            height: !view.panelShown ? body.height : view.kind === "live" ? body.height / 2 : body.height * 3 / 5
        }

        // The live channel's programme guide.
        ImprovedEpgSection {
            objectName: "liveGuidePanel"
            visible: view.panelShown && view.kind === "live"
            anchors { top: playerArea.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            epgListings: view.screen.epgListings
            isLoading: view.screen.isLoadingEpg
            onCatchupRequested: view.screen.openCatchupGuide()
        }
        // The movie details panel: the movie's details and cast from the metadata service.
        Loader {
            objectName: "movieDetailsPanel"
            active: view.kind === "movie"
            visible: view.panelShown && view.kind === "movie"
            anchors { top: playerArea.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
            sourceComponent: MovieDetailsSectionView {
                section: MovieDetailsSection {
                    streamId: view.screen.streamId
                    Component.onCompleted: load()
                }
            }
        }
    }

    SpeedMenu { screen: view.screen }
}
