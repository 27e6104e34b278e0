import QtQuick
import Vantora

// One programme of the live guide: times and length, "LIVE" or "UPCOMING", title and description.
// Grows a little under the pointer; does not react to taps.
Rectangle {
    id: card
    property string title
    property string description
    property string startTime
    property string endTime
    property string date
    property string durationText // _formatDuration: "01:30"
    property bool isLive
    property bool isHovered: hover.hovered

    objectName: "modernEpgCard"
    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: isHovered ? Qt.rgba(1, 1, 1, 0.09) : Qt.rgba(1, 1, 1, 0.05)
    border.width: 1
    border.color: isHovered ? Qt.rgba(0.39, 0.4, 0.95, 0.3) : Qt.rgba(1, 1, 1, 0.1)
    scale: isHovered ? 1.02 : 1.0
    Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    Behavior on color { ColorAnimation { duration: 200 } }
    Behavior on border.color { ColorAnimation { duration: 200 } }
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Accessible.description: startTime + " - " + endTime + ", " + (isLive ? "LIVE" : "UPCOMING")

    HoverHandler { id: hover }

    // Shadow: a soft layer that deepens under the pointer.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: card.isHovered ? 8 : 4
        anchors.bottomMargin: card.isHovered ? -8 : -4
        radius: card.radius
        color: Qt.rgba(0, 0, 0, card.isHovered ? 0.35 : 0.2)
        Behavior on anchors.topMargin { NumberAnimation { duration: 200 } }
    }

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 12

        Item {
            width: parent.width
            height: Math.max(timeSection.implicitHeight, badge.height)

            // _buildTimeSection
            Column {
                id: timeSection
                spacing: 6
                Rectangle {
                    objectName: "epgTimePill"
                    width: timeText.implicitWidth + 20
                    height: 28
                    radius: 8
                    color: card.isLive ? Qt.rgba(0.94, 0.27, 0.27, 0.2) : Qt.rgba(1, 1, 1, 0.1)
                    border.color: card.isLive ? Qt.rgba(0.94, 0.27, 0.27, 0.6) : Qt.rgba(1, 1, 1, 0.2)
                    Text {
                        textFormat: Text.PlainText
                        id: timeText
                        anchors.centerIn: parent
                        text: card.startTime + " - " + card.endTime
                        color: card.isLive ? "#F87171" : "white"
                        font.pixelSize: 13
                        font.bold: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "epgDateLine"
                    text: card.date + " • " + card.durationText
                    color: Theme.textSecondary
                    font.pixelSize: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            // _buildStatusBadge
            Rectangle {
                id: badge
                objectName: "epgStatusBadge"
                anchors.right: parent.right
                width: badgeRow.implicitWidth + 20
                height: 26
                radius: 13
                color: card.isLive ? "#EF4444" : Qt.rgba(1, 1, 1, 0.12)
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle {
                        visible: card.isLive
                        width: 6; height: 6; radius: 3
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: card.isLive ? "LIVE" : "UPCOMING"
                        color: card.isLive ? "white" : Theme.textSecondary
                        font.pixelSize: 11
                        font.bold: true
                        font.letterSpacing: 1
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }

        // _buildContentSection
        Text {
            textFormat: Text.PlainText
            objectName: "epgCardTitle"
            width: parent.width
            text: card.title
            color: Theme.textPrimary
            font.pixelSize: 16
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            objectName: "epgCardDescription"
            visible: card.description !== ""
            width: parent.width
            text: card.description
            color: Theme.textSecondary
            font.pixelSize: 13
            wrapMode: Text.Wrap
            maximumLineCount: 6
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
