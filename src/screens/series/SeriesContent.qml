import QtQuick
import QtQuick.Controls
import Vantora

// The series: hero and information on the left (4 parts of 10), seasons on the right (6 parts of 10),
// each column scrolling on its own behind the app bar. Fades in once when it is made.
Item {
    id: content
    objectName: "seriesContent"
    required property var screen
    property real topInset: 0
    readonly property var info: screen.info

    opacity: 0
    Component.onCompleted: fadeAnimation.start()
    NumberAnimation {
        id: fadeAnimation
        target: content
        property: "opacity"
        from: 0
        to: 1
        duration: 800
        easing.type: Easing.InOutQuad
    }

    // Keeps a card that takes the keyboard focus in sight.
    function reveal(item) {
        const flick = seasonsColumn
        const top = item.mapToItem(flick.contentItem, 0, 0).y
        const visibleTop = flick.contentY + flick.topMargin
        if (top < visibleTop)
            flick.contentY = top - flick.topMargin
        else if (top + item.height > flick.contentY + flick.height)
            flick.contentY = top + item.height - flick.height + 16
    }

    Flickable {
        id: leftColumn
        objectName: "infoColumn"
        x: 16
        width: (parent.width - 48) * 0.4
        height: parent.height
        topMargin: content.topInset + 16
        bottomMargin: 24
        contentWidth: width
        contentHeight: leftStack.implicitHeight
        contentY: -topMargin
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll series information" }

        Column {
            id: leftStack
            width: leftColumn.width
            spacing: 20
            HeroSection {
                width: parent.width
                info: content.info
            }
            InfoSection {
                width: parent.width
                info: content.info
            }
        }
    }

    Flickable {
        id: seasonsColumn
        objectName: "seasonsColumn"
        x: leftColumn.x + leftColumn.width + 16
        width: parent.width - x - 16
        height: parent.height
        topMargin: content.topInset + 16
        bottomMargin: 24
        contentWidth: width
        contentHeight: rightStack.implicitHeight
        contentY: -topMargin
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll seasons" }

        Column {
            id: rightStack
            width: seasonsColumn.width - 12
            spacing: 14

            Row {
                spacing: 12
                height: 44
                Rectangle {
                    width: 44; height: 44; radius: 12
                    anchors.verticalCenter: parent.verticalCenter
                    gradient: Gradient {
                        GradientStop { position: 0; color: Theme.accent }
                        GradientStop { position: 1; color: Theme.accentEnd }
                    }
                    Icon { anchors.centerIn: parent; name: "tv"; size: 24 }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Seasons"
                    color: "white"
                    font.pixelSize: 26
                    font.bold: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Rectangle {
                    objectName: "seasonCountBadge"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(32, countText.implicitWidth + 20)
                    height: 28
                    radius: 14
                    color: Qt.rgba(1, 0.42, 0.21, 0.2)
                    border.color: Qt.rgba(1, 0.42, 0.21, 0.6)
                    Text {
                        textFormat: Text.PlainText
                        id: countText
                        anchors.centerIn: parent
                        text: content.screen.seasonCount
                        color: Theme.accent
                        font.pixelSize: 14
                        font.bold: true
                    }
                    Accessible.role: Accessible.StaticText
                    Accessible.name: content.screen.seasonCount + " seasons"
                }
            }

            Repeater {
                model: content.screen.seasons
                delegate: ModernSeasonCard {
                    width: rightStack.width
                    screen: content.screen
                    onFocusedItem: (item) => content.reveal(item)
                }
            }
        }
    }
}
