import QtQuick
import Vantora

// A titled card of the details column ("Overview", "Cast"): an icon and the title over its content.
Rectangle {
    id: card
    property string title
    property string icon
    default property alias content: body.data

    implicitHeight: column.implicitHeight + 36
    radius: 16
    color: Theme.glass
    border.color: Theme.glassBorder
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 18
        spacing: 14

        Row {
            spacing: 10
            Icon { name: card.icon; size: 22; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                text: card.title
                color: Theme.textPrimary
                font.pixelSize: 18
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        Item {
            id: body
            width: parent.width
            implicitHeight: childrenRect.height
            height: implicitHeight
        }
    }
}
