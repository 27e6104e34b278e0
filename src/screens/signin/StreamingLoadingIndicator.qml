import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantora

// The full-screen card of the automatic sign-in: a pulsing badge and what is being loaded.
Column {
    id: card
    spacing: 18

    Rectangle {
        id: badge
        anchors.horizontalCenter: parent.horizontalCenter
        width: 110
        height: 110
        radius: 55
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.accent }
            GradientStop { position: 1; color: Theme.accentEnd }
        }
        // _pulseAnimation: 0.8 to 1.0 and back, 2000 ms each way, without end.
        SequentialAnimation on scale {
            loops: Animation.Infinite
            running: card.visible
            NumberAnimation { from: 0.8; to: 1.0; duration: 2000; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 1.0; to: 0.8; duration: 2000; easing.type: Easing.InOutQuad }
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 56
            height: 56
            running: card.visible
            Material.accent: "white"
            Accessible.name: "Loading"
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Loading Your Channels..."
        color: "white"
        font.pixelSize: 26
        font.bold: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Fetching Live TV, Movies & Series"
        color: Theme.textSecondary
        font.pixelSize: 16
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: pill.implicitWidth + 28
        height: 34
        radius: 17
        color: Theme.glass
        border.color: Theme.glassBorder
        Row {
            id: pill
            anchors.centerIn: parent
            spacing: 6
            Icon { name: "shield"; size: 16; color: "#34D399" }
            Text {
                textFormat: Text.PlainText
                text: "Secure Connection"
                color: "#D1D5DB"
                font.pixelSize: 13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
