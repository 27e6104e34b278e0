import QtQuick
import Vantora

// One programme of the catch-up guide: times and length, status badge, title and description, and for a
// programme on air or archived a "WATCH" or "PLAY" button. A playable card plays on a tap or Enter.
Rectangle {
    id: card
    required property int index
    required property string title
    required property string description
    required property string startTime
    required property string endTime
    required property string minutesText
    required property string status // "onAir", "archived", "upcoming", "unavailable"
    required property bool playable
    signal playRequested()

    readonly property bool onAir: status === "onAir"
    readonly property bool archived: status === "archived"

    objectName: "catchupCard"
    implicitHeight: Math.max(timeColumn.implicitHeight, middle.implicitHeight) + 40
    radius: 16
    activeFocusOnTab: playable
    color: cardMouse.containsMouse && playable ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.05)
    border.width: activeFocus ? 2 : onAir ? 2 : 1
    border.color: activeFocus ? "white" : onAir ? "#10B981" : Qt.rgba(1, 1, 1, 0.08)
    Accessible.role: playable ? Accessible.Button : Accessible.ListItem
    Accessible.name: title
    Accessible.description: startTime + " - " + endTime + ", " + badgeText.text
    Accessible.onPressAction: if (playable) playRequested()

    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: card.onAir ? 8 : 3
        anchors.bottomMargin: card.onAir ? -8 : -3
        radius: parent.radius
        color: card.onAir ? Qt.rgba(0.06, 0.73, 0.51, 0.2) : Qt.rgba(0, 0, 0, 0.2)
    }

    MouseArea {
        id: cardMouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: card.playable
        cursorShape: card.playable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: card.playRequested()
    }
    Keys.onReturnPressed: if (playable) playRequested()
    Keys.onEnterPressed: if (playable) playRequested()
    Keys.onSpacePressed: if (playable) playRequested()

    Column {
        id: timeColumn
        anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
        width: 100
        spacing: 4
        Text {
            textFormat: Text.PlainText
            text: card.startTime
            color: Theme.textPrimary
            font.pixelSize: 22
            font.bold: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            text: card.endTime
            color: Theme.textSecondary
            font.pixelSize: 14
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            width: minutes.implicitWidth + 12
            height: 20
            radius: 10
            color: Qt.rgba(1, 1, 1, 0.1)
            Text {
                textFormat: Text.PlainText
                id: minutes
                objectName: "minutesPill"
                anchors.centerIn: parent
                text: card.minutesText
                color: Theme.textSecondary
                font.pixelSize: 11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Column {
        id: middle
        anchors { left: timeColumn.right; leftMargin: 12; right: action.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
        spacing: 8
        Rectangle {
            objectName: "statusBadge"
            width: badgeRow.implicitWidth + 16
            height: 24
            radius: 12
            color: card.onAir ? "#10B981" : card.archived ? "#FF6B35" : Qt.rgba(1, 1, 1, 0.08)
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                visible: card.onAir || card.archived
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: card.onAir ? "#10B981" : "#FF6B35" }
                    GradientStop { position: 1; color: card.onAir ? "#059669" : "#FF8E53" }
                }
            }
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 5
                Rectangle { visible: card.onAir; width: 6; height: 6; radius: 3; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Icon { visible: card.archived; name: "replay"; size: 13; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    textFormat: Text.PlainText
                    id: badgeText
                    text: card.onAir ? "LIVE NOW" : card.archived ? "CATCH-UP" : card.status === "upcoming" ? "UPCOMING" : "UNAVAILABLE"
                    color: card.onAir || card.archived ? "white" : Theme.textSecondary
                    font.pixelSize: 11
                    font.bold: true
                    font.letterSpacing: 1
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "catchupCardTitle"
            width: parent.width
            text: card.title
            color: Theme.textPrimary
            font.pixelSize: 17
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            visible: card.description !== ""
            width: parent.width
            text: card.description
            color: Theme.textSecondary
            font.pixelSize: 13
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Rectangle {
        id: action
        objectName: "playButton"
        visible: card.playable
        anchors { right: parent.right; rightMargin: 20; verticalCenter: parent.verticalCenter }
        width: visible ? actionRow.implicitWidth + 28 : 0
        height: 40
        radius: 20
        color: card.onAir ? "#10B981" : Theme.accent
        Row {
            id: actionRow
            anchors.centerIn: parent
            spacing: 6
            Icon { name: card.onAir ? "play_arrow" : "replay"; size: 18; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                text: card.onAir ? "WATCH" : "PLAY"
                color: "white"
                font.pixelSize: 13
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: card.playRequested() }
        Accessible.role: Accessible.Button
        Accessible.name: card.onAir ? "WATCH" : "PLAY"
        Accessible.onPressAction: card.playRequested()
    }
}
