import QtQuick
import Vantora

// Stands in for a cast photo that is missing or cannot be loaded.
Rectangle {
    color: "#2A3142"
    Accessible.role: Accessible.Graphic
    Accessible.name: "No photo"

    Icon {
        anchors.centerIn: parent
        name: "person"
        size: Math.min(parent.width, parent.height) * 0.6
        color: Theme.textSecondary
    }
}
