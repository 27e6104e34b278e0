import QtQuick
import QtQuick.Controls
import Vantora

// One season: a header that folds and unfolds, and when unfolded the season's episode cards (or the
// note that the portal listed none).
Rectangle {
    id: card
    required property int index
    required property string title
    required property string countText
    required property bool hasEpisodeList
    required property string thumbnail
    required property bool expanded
    required property var episodes
    property var screen
    // A card of this season took the keyboard focus: the page scrolls it into sight.
    signal focusedItem(Item item)

    height: column.implicitHeight
    radius: 18
    color: Theme.glass
    border.color: expanded ? Qt.rgba(1, 0.42, 0.21, 0.45) : Theme.glassBorder
    clip: true

    Column {
        id: column
        width: parent.width

        Item {
            id: header
            objectName: "seasonHeader"
            width: parent.width
            height: 88
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus) card.focusedItem(header)
            Keys.onReturnPressed: toggle()
            Keys.onEnterPressed: toggle()
            Keys.onSpacePressed: toggle()
            Accessible.role: Accessible.Button
            Accessible.name: card.title + ", " + card.countText + (card.expanded ? ", unfolded" : ", folded")
            Accessible.onPressAction: toggle()

            function toggle() { card.screen.toggleSeason(card.index) }

            Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                radius: 16
                color: headerMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
                border.width: header.activeFocus ? 2 : 0
                border.color: Theme.accent
            }
            MouseArea {
                id: headerMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: header.toggle()
            }

            Rectangle {
                id: thumb
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                width: 60; height: 60
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.08)
                clip: true
                Icon {
                    anchors.centerIn: parent
                    visible: seasonImage.status !== Image.Ready
                    name: "theaters"
                    size: 30
                    color: Theme.textSecondary
                }
                Image {
                    id: seasonImage
                    anchors.fill: parent
                    source: card.thumbnail
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 120
                    visible: status === Image.Ready
                }
            }
            Column {
                anchors.left: thumb.right
                anchors.leftMargin: 16
                anchors.right: chevron.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    objectName: "seasonTitle"
                    text: card.title
                    color: "white"
                    font.pixelSize: 18
                    font.bold: true
                    Accessible.ignored: true
                }
                Rectangle {
                    width: count.implicitWidth + 20
                    height: 24
                    radius: 12
                    color: Qt.rgba(1, 0.42, 0.21, 0.16)
                    Text {
                        textFormat: Text.PlainText
                        id: count
                        objectName: "seasonCount"
                        anchors.centerIn: parent
                        text: card.countText
                        color: Theme.accent
                        font.pixelSize: 12
                        font.bold: true
                        Accessible.ignored: true
                    }
                }
            }
            Icon {
                id: chevron
                anchors.right: parent.right
                anchors.rightMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                name: "expand_more"
                size: 28
                color: Theme.textSecondary
                rotation: card.expanded ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 200 } }
            }
        }

        Item {
            width: parent.width
            height: noEpisodes.visible ? 44 : 0
            Text {
                textFormat: Text.PlainText
                id: noEpisodes
                objectName: "noEpisodes"
                visible: card.expanded && !card.hasEpisodeList
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                text: "No episodes available"
                color: Theme.textSecondary
                font.pixelSize: 14
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Column {
            objectName: "episodeList"
            x: 12
            width: parent.width - 24
            spacing: 10
            Repeater {
                // Folded, the cards go; unfolding builds them, and their progress rows, afresh.
                model: card.expanded && card.hasEpisodeList ? card.episodes : null
                delegate: EpisodeCard {
                    id: episodeCard
                    width: parent ? parent.width : 0
                    onTapped: card.screen.chooseEpisode(card.index, index)
                    onActiveFocusChanged: if (activeFocus) card.focusedItem(episodeCard)
                }
            }
            Item { width: 1; height: card.expanded && card.hasEpisodeList && card.episodes.rowCount() > 0 ? 4 : 0 }
        }
    }
}
