import QtQuick
import QtQuick.Layouts
import Vantora

// A record in progress: picture, progress bar, title, S/E badge, percentage, time left, RESUME and ✕.
Rectangle {
    id: card
    property var record
    property color fromColor
    property color toColor
    signal resume()
    signal remove()
    width: 280
    height: 320
    radius: 18
    clip: true
    color: "#161B22"
    Accessible.role: Accessible.Pane
    Accessible.name: card.record.title
    objectName: "continueCard"
    activeFocusOnTab: true
    Keys.onReturnPressed: card.resume()
    Keys.onEnterPressed: card.resume()
    Keys.onSpacePressed: card.resume()
    Keys.onDeletePressed: card.remove()

    // Placeholder: the row's colours, an icon and the kind.
    Rectangle {
        anchors.fill: parent
        visible: picture.status !== Image.Ready
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(card.fromColor.r, card.fromColor.g, card.fromColor.b, 0.3) }
            GradientStop { position: 1; color: Qt.rgba(card.toColor.r, card.toColor.g, card.toColor.b, 0.1) }
        }
        Column {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -60
            spacing: 8
            Icon { anchors.horizontalCenter: parent.horizontalCenter; name: card.record.contentType === "movie" ? "movie" : "tv"; size: 56; color: Qt.rgba(1, 1, 1, 0.7) }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: kind.implicitWidth + 16; height: 22; radius: 6
                color: card.fromColor
                Text { textFormat: Text.PlainText; id: kind; anchors.centerIn: parent; text: String(card.record.contentType).toUpperCase(); color: "white"; font.pixelSize: 11; font.bold: true }
            }
        }
    }
    Image {
        id: picture
        anchors.fill: parent
        visible: status === Image.Ready
        source: card.record.imageUrl
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        sourceSize.height: 320
    }
    Rectangle { anchors.fill: parent; visible: picture.visible; color: Qt.rgba(0, 0, 0, 0.3) }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
        }
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
        spacing: 6

        Item {
            Layout.fillWidth: true
            height: 6
            Rectangle { anchors.fill: parent; radius: 3; color: Qt.rgba(1, 1, 1, 0.2) }
            Rectangle {
                height: parent.height
                radius: 3
                width: parent.width * Math.max(0, Math.min(1, card.record.progress))
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: card.fromColor }
                    GradientStop { position: 1; color: card.toColor }
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: card.record.title
            color: "white"
            font.pixelSize: 17
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            visible: card.record.badge !== ""
            width: badgeText.implicitWidth + 12; height: 20; radius: 5
            color: card.fromColor
            Text { textFormat: Text.PlainText; id: badgeText; anchors.centerIn: parent; text: card.record.badge; color: "white"; font.pixelSize: 11; font.bold: true }
        }
        Text {
            textFormat: Text.PlainText
            text: card.record.percentText
            color: "#E5E7EB"
            font.pixelSize: 13
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            text: card.record.remainingText
            color: Theme.textSecondary
            font.pixelSize: 12
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                Layout.fillWidth: true
                height: 48
                radius: 12
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: card.fromColor }
                    GradientStop { position: 1; color: card.toColor }
                }
                Row {
                    anchors.centerIn: parent
                    spacing: 6
                    Icon { name: "play_arrow"; size: 22; anchors.verticalCenter: parent.verticalCenter }
                    Text { textFormat: Text.PlainText; text: "RESUME"; color: "white"; font.bold: true; font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
                }
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: card.resume() }
                Accessible.role: Accessible.Button
                Accessible.name: "Resume " + card.record.title
                Accessible.onPressAction: card.resume()
            }
            Rectangle {
                width: 48; height: 48; radius: 12
                color: Qt.rgba(1, 1, 1, closeArea.containsMouse ? 0.25 : 0.15)
                Icon { anchors.centerIn: parent; name: "close"; size: 22 }
                MouseArea { id: closeArea; anchors.fill: parent; hoverEnabled: true; onClicked: card.remove() }
                Accessible.role: Accessible.Button
                Accessible.name: "Remove " + card.record.title
                Accessible.onPressAction: card.remove()
            }
        }
    }

    // The keyboard focus ring, over the picture.
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 3
        border.color: "white"
        visible: card.activeFocus
        z: 10
    }
}
