import QtQuick
import Vantora

// One cast member: the photo in the upper three fifths (the default avatar when there is none or it
// fails to load), the name and the character below.
Rectangle {
    id: card
    property string name
    property string character
    property string photoUrl

    width: 120
    height: 160
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.05)
    border.color: Theme.glassBorder
    Accessible.role: Accessible.ListItem
    Accessible.name: name
    Accessible.description: character

    Item {
        id: photoArea
        objectName: "castPhotoArea"
        x: 6
        y: 6
        width: parent.width - 12
        height: parent.height * 3 / 5 - 6
        clip: true

        Image {
            id: photo
            objectName: "castPhoto"
            anchors.fill: parent
            source: card.photoUrl
            asynchronous: true
            // Decoded at twice the size shown, for high-density screens.
            sourceSize.width: Math.ceil(width * 2)
            sourceSize.height: Math.ceil(height * 2)
            fillMode: Image.PreserveAspectCrop
            visible: status === Image.Ready
            Accessible.role: Accessible.Graphic
            Accessible.name: card.name
        }
        MovieDetailsDefaultAvatar {
            objectName: "castDefaultAvatar"
            anchors.fill: parent
            visible: photo.status === Image.Error || photo.status === Image.Null
        }
    }

    Column {
        anchors.top: photoArea.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        topPadding: 6
        spacing: 2

        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: card.name
            color: Theme.textPrimary
            font.pixelSize: 12
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.ignored: true
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: card.character
            color: Theme.textSecondary
            font.pixelSize: 11
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            elide: Text.ElideRight
            maximumLineCount: 2
            Accessible.ignored: true
        }
    }
}
