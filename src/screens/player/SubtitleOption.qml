import QtQuick
import Vantora

// One row of the subtitle panel; the chosen one is drawn in the accent colour with a check mark.
Rectangle {
    id: option
    property string label
    property bool selected: false
    signal activated()

    height: 44
    radius: 8
    color: selected ? Qt.rgba(1, 0.42, 0.21, 0.18) : mouse.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
    border.color: selected ? Theme.accent : "transparent"
    border.width: 1

    Text {
        textFormat: Text.PlainText
        anchors { left: parent.left; right: check.left; leftMargin: 14; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: option.label
        elide: Text.ElideRight
        color: option.selected ? Theme.accent : "white"
        font.pixelSize: 14
        font.weight: option.selected ? Font.DemiBold : Font.Normal
    }
    Icon {
        id: check
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        name: "check"
        size: 18
        color: Theme.accent
        visible: option.selected
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: option.activated()
    }

    Accessible.role: Accessible.RadioButton
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: option.activated()
}
