import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

Rectangle {
    id: view
    property var screen
    color: "#0D1117"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 24

        Text {
            text: "Browse Library"
            color: "white"
            font.pixelSize: 28
            font.bold: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            text: "Explore our complete collection"
            color: "#9ca3af"
            font.pixelSize: 16
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        GridLayout {
            columns: 3
            columnSpacing: 20
            Layout.fillWidth: true
            Repeater {
                model: view.screen ? [
                    { title: "Live TV Channels", count: view.screen.channelCount, unit: " channels", from: "#667EEA", to: "#764BA2" },
                    { title: "Movie Collection", count: view.screen.movieCount, unit: " movies", from: "#FF6B35", to: "#FF8E53" },
                    { title: "Web Series", count: view.screen.seriesCount, unit: " series", from: "#11998E", to: "#38EF7D" }
                ] : []
                delegate: Rectangle {
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.preferredHeight: 160
                    radius: 20
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: modelData.from }
                        GradientStop { position: 1; color: modelData.to }
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.title
                    Text {
                        anchors { top: parent.top; right: parent.right; margins: 20 }
                        text: String(modelData.count)
                        color: "white"
                        font.pixelSize: 36
                        font.weight: Font.Black
                    }
                    Column {
                        anchors { left: parent.left; bottom: parent.bottom; margins: 20 }
                        Text { text: modelData.title; color: "white"; font.pixelSize: 20; font.bold: true }
                        Text { text: String(modelData.count) + modelData.unit; color: "#e5e7eb"; font.pixelSize: 14 }
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
