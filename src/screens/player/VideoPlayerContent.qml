import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Vantora

// The player area: the loading view, the error view, or the picture with the controls overlay, the
// subtitle panel and the volume slider over it. The video view stays in the scene in every state: its
// render context must exist before the stream is opened, while the loading view still covers it.
Item {
    id: area
    required property var screen
    readonly property bool showingPicture: !screen.isLoading && screen.errorMessage === ""
    readonly property var fadeCurve: [0.42, 0, 0.58, 1, 1, 1]
    clip: true

    // The picture: in a rounded box of the window's aspect ratio, or filling the area in full screen.
    Item {
        id: pictureBox
        readonly property real ratio: area.screen._getOptimalAspectRatio(Window.width, Window.height)
        readonly property bool full: area.screen.controls.isFullScreen
        anchors.centerIn: parent
        width: full ? area.width : Math.min(area.width, area.height * ratio)
        height: full ? area.height : width / ratio

        Rectangle {
            id: shadowShape
            anchors.fill: parent
            radius: 12
            color: "black"
            visible: false
        }
        DropShadow {
            anchors.fill: shadowShape
            source: shadowShape
            visible: !pictureBox.full
            verticalOffset: 6
            radius: 20
            samples: 41
            color: Qt.rgba(0, 0, 0, 0.6)
            cached: true
        }
        VideoView {
            id: video
            objectName: "videoView"
            anchors.fill: parent
            player: area.screen.player
            Accessible.role: Accessible.Animation
            Accessible.name: "Video"
        }
        // Rounded corners: the outside of a rounded rectangle, painted black over the picture.
        Shape {
            anchors.fill: parent
            visible: !pictureBox.full
            ShapePath {
                strokeWidth: -1
                fillColor: "black"
                fillRule: ShapePath.OddEvenFill
                PathSvg {
                    readonly property real w: pictureBox.width
                    readonly property real h: pictureBox.height
                    readonly property real r: 12
                    path: "M0,0 H" + w + " V" + h + " H0 Z "
                          + "M" + r + ",0 H" + (w - r) + " A" + r + "," + r + " 0 0 1 " + w + "," + r
                          + " V" + (h - r) + " A" + r + "," + r + " 0 0 1 " + (w - r) + "," + h
                          + " H" + r + " A" + r + "," + r + " 0 0 1 0," + (h - r)
                          + " V" + r + " A" + r + "," + r + " 0 0 1 " + r + ",0 Z"
                }
            }
        }
    }

    // A tap that no control takes shows or hides the controls.
    MouseArea {
        objectName: "pictureTapArea"
        anchors.fill: parent
        enabled: area.showingPicture
        onClicked: area.screen.controls._toggleControls()
        onDoubleClicked: area.screen.controls._toggleFullScreen()
        Accessible.role: Accessible.Button
        Accessible.name: area.screen.controls.showControls ? "Hide controls" : "Show controls"
        Accessible.onPressAction: area.screen.controls._toggleControls()
    }

    ModernControls {
        id: controls
        objectName: "modernControls"
        anchors.fill: parent
        screen: area.screen
        visible: area.showingPicture && area.screen.controls.showControls
        // Faded out (the subtitle panel case) the controls take no taps: the tap reaches the picture.
        enabled: area.screen.controls.controlsFadedIn
        opacity: area.screen.controls.controlsFadedIn ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.Bezier; easing.bezierCurve: area.fadeCurve } }
    }

    Loader {
        objectName: "subtitlePanelLoader"
        active: area.showingPicture && area.screen.controls.showSubtitleOptions
        anchors { top: parent.top; right: parent.right; topMargin: 80; rightMargin: 16 }
        sourceComponent: ModernSubtitleSelection { screen: area.screen }
    }

    VolumeSlider {
        objectName: "volumePanel"
        screen: area.screen
        anchors { right: parent.right; bottom: parent.bottom; rightMargin: 20; bottomMargin: 100 }
        visible: area.showingPicture && area.screen.controls.showVolumeSlider
        opacity: area.screen.controls.volumeSliderFadedIn ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: area.fadeCurve } }
    }

    // Loading view.
    Rectangle {
        objectName: "loadingView"
        anchors.fill: parent
        color: "black"
        visible: area.screen.isLoading
        Column {
            anchors.centerIn: parent
            spacing: 16
            PlaybackSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Loading stream..."
                color: "white"
                font.pixelSize: 15
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                visible: text !== ""
                text: area.screen.errorMessage
                color: Theme.textSecondary
                font.pixelSize: 13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    // Error view.
    Rectangle {
        objectName: "errorView"
        anchors.fill: parent
        color: "black"
        visible: !area.screen.isLoading && area.screen.errorMessage !== ""
        PlaybackErrorBox {
            anchors.centerIn: parent
            maximumWidth: parent.width - 48
            message: area.screen.errorMessage
        }
    }
}
