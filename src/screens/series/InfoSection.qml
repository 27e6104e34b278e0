import QtQuick
import Vantora

// The information card: synopsis, the fact chips and the cast, each only when the portal sent it.
Rectangle {
    id: section
    objectName: "infoSection"
    required property var info
    readonly property bool hasChips: info.genre !== undefined || info.director !== undefined
                                     || info.releaseDate !== undefined || info.rating !== undefined

    height: column.implicitHeight + 48
    radius: 20
    color: Theme.glass
    border.color: Theme.glassBorder
    visible: (info.plot !== undefined || hasChips || info.cast !== undefined)

    component Heading: Row {
        property string icon
        property string text
        spacing: 8
        Icon { name: parent.icon; size: 20; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
        Text {
            textFormat: Text.PlainText
            text: parent.text
            color: "white"
            font.pixelSize: 18
            font.bold: true
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 14

        Heading {
            objectName: "synopsisHeading"
            visible: section.info.plot !== undefined
            icon: "description"
            text: "Synopsis"
        }
        Text {
            textFormat: Text.PlainText
            objectName: "synopsisText"
            visible: section.info.plot !== undefined
            width: parent.width
            text: section.info.plot || ""
            color: "#D1D5DB"
            font.pixelSize: 15
            lineHeight: 1.35
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Flow {
            objectName: "infoChips"
            visible: section.hasChips
            width: parent.width
            spacing: 16
            InfoChip {
                objectName: "genreChip"
                visible: section.info.genre !== undefined
                icon: "category"
                label: "Genre"
                value: section.info.genre || ""
            }
            InfoChip {
                objectName: "directorChip"
                visible: section.info.director !== undefined
                icon: "movie"
                label: "Director"
                value: section.info.director || ""
            }
            InfoChip {
                objectName: "releasedChip"
                visible: section.info.releaseDate !== undefined
                icon: "calendar_today"
                label: "Released"
                value: section.info.releaseDate || ""
            }
            RatingChip {
                objectName: "ratingChip"
                visible: section.info.rating !== undefined
                rating: section.info.rating || ""
            }
        }

        Heading {
            objectName: "castHeading"
            visible: section.info.cast !== undefined
            icon: "people"
            text: "Cast"
        }
        Text {
            textFormat: Text.PlainText
            objectName: "castText"
            visible: section.info.cast !== undefined
            width: parent.width
            text: section.info.cast || ""
            color: "#D1D5DB"
            font.pixelSize: 15
            lineHeight: 1.3
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
