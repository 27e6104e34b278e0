import QtQuick
import QtQuick.Controls.Material

// The keyboard focus ring laid over a control: an accent border just inside its edges.
Rectangle {
    anchors.fill: parent
    anchors.margins: 2
    radius: 10
    color: "transparent"
    border.width: 2
    border.color: Material.accent
}
