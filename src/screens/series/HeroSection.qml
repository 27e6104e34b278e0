import QtQuick
import Vantora

// The cover with the series' title over it; a purple-to-pink gradient with a film icon stands in while
// there is no cover or it does not load.
Item {
    id: hero
    objectName: "heroSection"
    required property var info
    readonly property bool hasCover: info.cover !== undefined
    height: 600

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 20
        clip: true
        color: "#1F1030"

        Rectangle {
            objectName: "heroFallback"
            anchors.fill: parent
            visible: cover.status !== Image.Ready
            gradient: Gradient {
                GradientStop { position: 0; color: "#6A1B9A" }
                GradientStop { position: 1; color: "#D81B60" }
            }
            Icon {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -60
                name: "movie"
                size: 120
                color: Qt.rgba(1, 1, 1, 0.55)
            }
        }
        Image {
            id: cover
            objectName: "heroCover"
            anchors.fill: parent
            source: hero.hasCover ? hero.info.cover : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.height: 900
            visible: status === Image.Ready
        }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.3) }
                GradientStop { position: 0.3; color: "transparent" }
                GradientStop { position: 0.7; color: Qt.rgba(0, 0, 0, 0.5) }
                GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.9) }
            }
        }

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            anchors.bottomMargin: 40
            spacing: 12

            Rectangle {
                width: tvSeries.implicitWidth + 20
                height: 26
                radius: 13
                color: Qt.rgba(1, 1, 1, 0.16)
                border.color: Qt.rgba(1, 1, 1, 0.3)
                Text {
                    textFormat: Text.PlainText
                    id: tvSeries
                    anchors.centerIn: parent
                    text: "TV SERIES"
                    color: "white"
                    font.pixelSize: 11
                    font.bold: true
                    font.letterSpacing: 2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Item {
                width: parent.width
                height: title.implicitHeight
                // A drop shadow: the same text, dark and a little lower.
                Text {
                    textFormat: Text.PlainText
                    x: 2; y: 3
                    width: title.width
                    text: title.text
                    font: title.font
                    wrapMode: title.wrapMode
                    color: Qt.rgba(0, 0, 0, 0.6)
                    Accessible.ignored: true
                }
                Text {
                    textFormat: Text.PlainText
                    id: title
                    objectName: "heroTitle"
                    width: parent.width
                    text: hero.info.heroTitle
                    color: "white"
                    font.pixelSize: 34
                    font.bold: true
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            Rectangle {
                objectName: "runTimePill"
                visible: hero.info.episodeRunTime !== undefined
                width: runTime.implicitWidth + 28
                height: 32
                radius: 16
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.accent }
                    GradientStop { position: 1; color: Theme.accentEnd }
                }
                Row {
                    id: runTime
                    anchors.centerIn: parent
                    spacing: 6
                    Icon { name: "schedule"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "runTimeText"
                        text: hero.info.episodeRunTime + " min per episode"
                        color: "white"
                        font.pixelSize: 13
                        font.bold: true
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
