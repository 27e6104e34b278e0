import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantora

// One item of the grid: picture with the kind badge and progress, name and category.
Item {
    id: card
    required property int index
    required property string name
    required property string streamIcon
    required property string categoryText
    required property real progress
    property string kindLabel
    property string kindIcon
    property bool showProgress: true
    // The grid's current card while the grid has the keyboard: drawn with a focus ring.
    property bool keyboardFocus: false
    // An image that failed before is not asked for again.
    readonly property bool iconFailed: streamIcon !== "" && ImageFailures.hasFailed(streamIcon)
    signal tapped()

    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: tapped()

    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "#161B22"
        border.width: card.keyboardFocus ? 3 : 1
        border.color: card.keyboardFocus ? card.Material.accent
                                         : mouse.containsMouse ? Theme.accent : Qt.rgba(1, 1, 1, 0.06)
        clip: true

        Item {
            id: pictureArea
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: textArea.top }

            Image {
                id: picture
                anchors.fill: parent
                visible: card.streamIcon !== "" && !card.iconFailed
                source: card.iconFailed ? "" : card.streamIcon
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.height: 200
                opacity: status === Image.Ready ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 300 } }
                onStatusChanged: {
                    if (status === Image.Error) {
                        ImageFailures.add(card.streamIcon)
                        console.info("Image load error: cannot load " + source)
                    }
                }
            }
            // A spinner while the picture loads: a glyph turned by the render thread. A dozen cards
            // appear at once, and a control spinner per card (built, and redrawn each frame) held the
            // interface when the grid opened.
            Icon {
                id: loadingIcon
                anchors.centerIn: parent
                name: "autorenew"
                size: 32
                color: Theme.accent
                visible: picture.visible && picture.status === Image.Loading
                RotationAnimator on rotation {
                    from: 0; to: 360; duration: 1000
                    loops: Animation.Infinite
                    running: loadingIcon.visible
                }
            }
            // Built only for a card without a picture.
            Loader {
                anchors.centerIn: parent
                active: card.streamIcon === "" || card.iconFailed || picture.status === Image.Error
                sourceComponent: Column {
                    spacing: 6
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: card.streamIcon === "" ? card.kindIcon : "broken_image"
                        size: 48
                        color: "#6B7280"
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: "No Image"
                        color: "#6B7280"
                        font.pixelSize: 12
                    }
                }
            }

            // The kind badge.
            Rectangle {
                anchors { top: parent.top; right: parent.right; topMargin: 8; rightMargin: 8 }
                height: 22
                width: badgeRow.implicitWidth + 12
                radius: 6
                color: Theme.accent
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 3
                    Icon { name: card.kindIcon; size: 13 }
                    Text { textFormat: Text.PlainText; text: card.kindLabel; color: "white"; font.pixelSize: 10; font.bold: true }
                }
            }

            // Progress overlay of resumable items, built only for them.
            Loader {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 46
                active: card.showProgress && card.progress > 0
                sourceComponent: Rectangle {
                    gradient: Gradient {
                        GradientStop { position: 0; color: "transparent" }
                        GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
                    }
                    Row {
                        anchors { left: parent.left; bottom: bar.top; leftMargin: 8; bottomMargin: 4 }
                        spacing: 3
                        Icon { name: "play_arrow"; size: 14 }
                        Text { textFormat: Text.PlainText; text: "Continue"; color: "white"; font.pixelSize: 11 }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors { right: parent.right; bottom: bar.top; rightMargin: 8; bottomMargin: 4 }
                        text: Math.round(card.progress * 100) + "%"
                        color: "white"
                        font.pixelSize: 11
                        font.bold: true
                    }
                    ProgressIndicatorBar {
                        id: bar
                        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 8 }
                        height: 3
                        progress: card.progress
                        backgroundColor: Qt.rgba(1, 1, 1, 0.3)
                        progressColor: Theme.accent
                    }
                }
            }
        }

        Column {
            id: textArea
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 10 }
            spacing: 4
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: card.name
                color: "white"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Row {
                width: parent.width
                spacing: 4
                Icon { name: "folder"; size: 13; color: Theme.textSecondary }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width - 17
                    text: card.categoryText
                    color: Theme.textSecondary
                    font.pixelSize: 11
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }

        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: card.tapped()
        }
    }
}
