import QtQuick
import QtQuick.Controls
import Vantora

// The vertical volume panel: the volume icon above a slider from 0 (bottom) to 1 (top).
Rectangle {
    id: panel
    required property var screen
    Accessible.role: Accessible.Pane
    Accessible.name: "Volume"

    width: 50
    height: 200
    radius: 25
    color: Qt.rgba(0, 0, 0, 0.75)
    border.color: Qt.rgba(1, 1, 1, 0.2)
    border.width: 1

    Icon {
        id: icon
        anchors { top: parent.top; topMargin: 12; horizontalCenter: parent.horizontalCenter }
        name: panel.screen.controls.isMuted ? "volume_off" : "volume_up"
        size: 20
    }
    Slider {
        id: slider
        objectName: "volumeSlider"
        readonly property real shown: panel.screen.controls.isMuted ? 0 : panel.screen.controls.volume
        anchors { top: icon.bottom; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; topMargin: 4; bottomMargin: 8 }
        orientation: Qt.Vertical
        from: 0
        to: 1
        value: shown
        onMoved: panel.screen.controls.setVolumeFromSlider(value)
        // Set from outside (assistive technology): the same as a drag, 0 mutes; then follow the screen again.
        onValueChanged: {
            if (Math.abs(value - shown) < 0.0001)
                return
            panel.screen.controls.setVolumeFromSlider(value)
            value = Qt.binding(() => slider.shown)
        }
        Accessible.role: Accessible.Slider
        Accessible.name: "Volume"
    }
}
