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
        name: panel.screen.isMuted ? "volume_off" : "volume_up"
        size: 20
    }
    Slider {
        objectName: "volumeSlider"
        anchors { top: icon.bottom; bottom: parent.bottom; horizontalCenter: parent.horizontalCenter; topMargin: 4; bottomMargin: 8 }
        orientation: Qt.Vertical
        from: 0
        to: 1
        value: panel.screen.isMuted ? 0 : panel.screen.volume
        onMoved: panel.screen.setVolumeFromSlider(value)
        Accessible.role: Accessible.Slider
        Accessible.name: "Volume"
    }
}
