import QtQuick
import QtQuick.Controls

Item {
    id: view
    required property var screen

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0.0; color: "#0f172a" }
            GradientStop { position: 1.0; color: "#1e1b4b" }
        }
    }
    Text {
        anchors.centerIn: parent
        text: "VANTORA"
        color: "white"
        font.pixelSize: 40
        font.bold: true
        font.letterSpacing: 6
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
