import QtQuick
import Vantora

// One episode: thumbnail, name, air date and the play button, all one tap target; below it the
// progress row when the episode was partly watched.
Rectangle {
    id: card
    objectName: "episodeCard"
    required property int index
    required property string name
    required property string thumbnail
    required property string airDate
    required property bool hasAirDate
    required property bool showProgress
    required property real progress
    required property string positionText
    signal tapped()

    height: column.implicitHeight + 20
    radius: 14
    color: mouse.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.04)
    border.width: activeFocus ? 2 : 1
    border.color: activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.08)
    activeFocusOnTab: true
    Keys.onReturnPressed: tapped()
    Keys.onEnterPressed: tapped()
    Keys.onSpacePressed: tapped()
    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.description: showProgress ? "Continue watching at " + positionText : ""
    Accessible.onPressAction: tapped()

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }

    Column {
        id: column
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 10

        Item {
            width: parent.width
            height: 60
            Rectangle {
                id: thumb
                width: 80; height: 60
                radius: 10
                color: Qt.rgba(1, 1, 1, 0.08)
                clip: true
                Icon {
                    anchors.centerIn: parent
                    visible: picture.status !== Image.Ready
                    name: "play_circle_outline"
                    size: 30
                    color: Theme.textSecondary
                }
                Image {
                    id: picture
                    anchors.fill: parent
                    source: card.thumbnail
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    sourceSize.width: 160
                    visible: status === Image.Ready
                }
            }
            Column {
                anchors.left: thumb.right
                anchors.leftMargin: 14
                anchors.right: play.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    textFormat: Text.PlainText
                    objectName: "episodeName"
                    width: parent.width
                    text: card.name
                    color: "white"
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "episodeAirDate"
                    visible: card.hasAirDate
                    text: "Aired: " + card.airDate
                    color: Theme.textSecondary
                    font.pixelSize: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Rectangle {
                id: play
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 44; height: 44; radius: 22
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.accent }
                    GradientStop { position: 1; color: Theme.accentEnd }
                }
                Icon { anchors.centerIn: parent; name: "play_arrow"; size: 26 }
            }
        }

        Column {
            objectName: "progressRow"
            visible: card.showProgress
            width: parent.width
            spacing: 6
            Item {
                width: parent.width
                height: continueText.implicitHeight
                Text {
                    textFormat: Text.PlainText
                    id: continueText
                    text: "Continue watching"
                    color: Theme.accent
                    font.pixelSize: 12
                    font.bold: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "progressPosition"
                    anchors.right: parent.right
                    text: card.positionText
                    color: Theme.textSecondary
                    font.pixelSize: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            ProgressIndicatorBar {
                width: parent.width
                height: 3
                progress: card.progress
                progressColor: "#FF6B35"
                backgroundColor: Qt.rgba(1, 1, 1, 0.3)
            }
        }
    }
}
