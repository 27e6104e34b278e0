import QtQuick
import Vantora

// A catalogue's card in "Browse Library": icon, count, title and subtitle on the catalogue's gradient.
Rectangle {
    id: card
    property string title
    property string subtitle
    property int count
    property color fromColor
    property color toColor
    property string icon
    signal activated()
    radius: 20
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: card.fromColor }
        GradientStop { position: 1; color: card.toColor }
    }
    scale: area.pressed ? 0.98 : 1
    Behavior on scale { NumberAnimation { duration: 120 } }

    Rectangle {
        anchors { left: parent.left; top: parent.top; margins: 20 }
        width: 52; height: 52; radius: 14
        color: Qt.rgba(1, 1, 1, 0.2)
        Icon { anchors.centerIn: parent; name: card.icon; size: 30 }
    }
    Text {
        textFormat: Text.PlainText
        anchors { right: parent.right; top: parent.top; margins: 20 }
        text: String(card.count)
        color: "white"
        font.pixelSize: 38
        font.weight: Font.Black
    }
    Column {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 20 }
        Text { textFormat: Text.PlainText; text: card.title; color: "white"; font.pixelSize: 20; font.bold: true; elide: Text.ElideRight; width: parent.width }
        Text { textFormat: Text.PlainText; text: card.subtitle; color: Qt.rgba(1, 1, 1, 0.85); font.pixelSize: 14 }
    }
    MouseArea { id: area; anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: card.activated() }
    Accessible.role: Accessible.Button
    Accessible.name: title + ", " + subtitle
    Accessible.onPressAction: activated()

    activeFocusOnTab: true
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Keys.onSpacePressed: activated()
    border.width: activeFocus ? 3 : 0
    border.color: "white"
}
