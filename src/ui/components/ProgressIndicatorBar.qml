import QtQuick

// A thin bar with rounded ends: a track over the full width and, from the left, the fraction watched.
Item {
    id: bar
    property real progress: 0
    property color backgroundColor: Qt.rgba(1, 1, 1, 0.3)
    property color progressColor: Theme.accent
    implicitHeight: 4

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: bar.backgroundColor
    }
    Rectangle {
        height: parent.height
        width: parent.width * Math.max(0, Math.min(1, bar.progress))
        radius: height / 2
        color: bar.progressColor
    }
    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.round(Math.max(0, Math.min(1, progress)) * 100) + "%"
}
