import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
import Vantora

// One page of the featured slider: the poster with shades, the badge, title, description and actions.
Item {
    id: card
    property var movie
    property var description
    property string placeholderImageUrl
    property bool isLarge
    property bool isMedium
    property real windowWidth
    signal play()
    clip: true

    Accessible.role: Accessible.Pane
    Accessible.name: movie ? movie.name : ""

    // The fallback behind the picture: a dark diagonal gradient with a faint live TV icon.
    Shape {
        anchors.fill: parent
        visible: poster.status !== Image.Ready
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: card.width; y2: card.height
                GradientStop { position: 0; color: "#1F2937" }
                GradientStop { position: 1; color: "#0B0F19" }
            }
            PathLine { x: card.width; y: 0 }
            PathLine { x: card.width; y: card.height }
            PathLine { x: 0; y: card.height }
            PathLine { x: 0; y: 0 }
        }
    }
    Icon {
        anchors.centerIn: parent
        visible: poster.status !== Image.Ready
        name: "live_tv"
        size: 160
        color: Qt.rgba(1, 1, 1, 0.06)
    }
    // Drawn as a centred crop that covers the card (the card clips) rather than with PreserveAspectCrop,
    // which makes the decoder enlarge small pictures to the requested size. Without a preserving fill
    // mode the decoder only scales down: a small picture keeps its own size and the GPU enlarges it, a
    // large one is decoded at the width it is drawn. That width is the card's until the picture's shape
    // is known; a picture wider than the card is then reloaded wide enough to cover the card's height.
    // It goes up in steps of 128 device pixels so a window being resized reloads the picture a few
    // times, not on every pixel.
    Image {
        id: poster
        objectName: "featuredPoster"
        // Learnt once per picture from its first decode, and kept while a wider one loads, so the
        // requested width cannot go back and forth.
        property real knownAspect: 0
        readonly property real aspect: implicitHeight > 0 ? implicitWidth / implicitHeight : 0
        readonly property int requestedWidth: Math.max(128, Math.ceil(Math.max(card.width, card.height * knownAspect)
                                                                      * Screen.devicePixelRatio / 128) * 128)
        anchors.centerIn: parent
        width: aspect > 0 ? Math.max(card.width, card.height * aspect) : card.width
        height: aspect > 0 ? width / aspect : card.height
        asynchronous: true
        sourceSize.width: requestedWidth
        // A picture decoded below the requested width is at its own size: a wider request gains nothing.
        onStatusChanged: if (status === Image.Ready && knownAspect === 0
                                 && implicitWidth * Screen.devicePixelRatio >= requestedWidth)
                             knownAspect = aspect
        onSourceChanged: knownAspect = 0
        // No picture at all: the placeholder image; an empty one fails like a broken picture.
        source: card.movie ? (card.movie.streamIcon === undefined || card.movie.streamIcon === null
                              ? card.placeholderImageUrl : card.movie.streamIcon) : ""
    }

    // Shades: top to bottom, then right to left.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.3) }
            GradientStop { position: 0.5; color: "transparent" }
            GradientStop { position: 0.8; color: Qt.rgba(0, 0, 0, 0.6) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.95) }
        }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.8) }
            GradientStop { position: 0.4; color: Qt.rgba(0, 0, 0, 0.3) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    Column {
        id: content
        x: card.isLarge ? 48 : card.isMedium ? 32 : 20
        y: card.isLarge ? 80 : card.isMedium ? 60 : 40
        width: card.width - x - (card.isLarge ? card.windowWidth * 0.4 : card.isMedium ? 200 : 20)
        spacing: card.isLarge ? 20 : 14

        Rectangle {
            width: badge.implicitWidth + 20
            height: 30
            radius: 8
            color: Theme.accent
            Row {
                id: badge
                anchors.centerIn: parent
                spacing: 6
                Icon { name: "star"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; text: "FEATURED"; color: "white"; font.pixelSize: 12; font.bold: true; font.letterSpacing: 1.5; anchors.verticalCenter: parent.verticalCenter }
            }
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: card.movie ? card.movie.name : ""
            color: "white"
            font.pixelSize: card.isLarge ? 56 : card.isMedium ? 42 : 32
            font.weight: Font.Black
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            objectName: "featuredDescription"
            visible: card.isLarge || card.isMedium
            width: Math.min(parent.width, card.isLarge ? 600 : 400)
            text: card.description !== undefined ? card.description : "Discover amazing content..."
            color: "#E5E7EB"
            font.pixelSize: card.isLarge ? 18 : 15
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            spacing: 14
            ActionButton {
                objectName: "featuredPlayButton"
                icon: "play_arrow"
                label: "Play"
                primary: true
                onActivated: card.play()
            }
            ActionButton {
                icon: "info_outline"
                label: "More Info"
                primary: false
            }
        }
    }

    // _buildActionButton
    component ActionButton: Rectangle {
        id: action
        property string icon
        property string label
        property bool primary
        signal activated()
        height: card.isLarge ? 56 : 48
        width: actionRow.implicitWidth + (card.isLarge ? 56 : 40)
        radius: 12
        color: primary ? (actionArea.pressed ? "#E5E7EB" : "white") : Qt.rgba(1, 1, 1, actionArea.containsMouse ? 0.3 : 0.2)
        Row {
            id: actionRow
            anchors.centerIn: parent
            spacing: 8
            Icon { name: action.icon; size: card.isLarge ? 26 : 22; color: action.primary ? "#111827" : "white"; anchors.verticalCenter: parent.verticalCenter }
            Text { textFormat: Text.PlainText; text: action.label; font.pixelSize: card.isLarge ? 17 : 15; font.bold: true; color: action.primary ? "#111827" : "white"; anchors.verticalCenter: parent.verticalCenter }
        }
        MouseArea { id: actionArea; anchors.fill: parent; hoverEnabled: true; onClicked: action.activated() }
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: activated()
    }
}
