import QtQuick
import Vantora

// One date of the catch-up guide's sidebar: day and date, "TODAY", the number of programmes and of
// recorded ones. Enter, Space or a tap selects it; the arrow keys move between dates.
Rectangle {
    id: entry
    required property int index
    required property string key
    required property string dayName
    required property string dateText
    required property bool isToday
    required property bool isSelected
    required property int programCount
    required property int availableCount
    signal activated()

    objectName: "dateEntry"
    implicitHeight: column.implicitHeight + 24
    radius: 14
    activeFocusOnTab: true
    color: isSelected ? "transparent" : Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: isSelected ? "transparent" : Qt.rgba(1, 1, 1, 0.08)
    Behavior on color { ColorAnimation { duration: 200 } }
    Accessible.role: Accessible.ListItem
    Accessible.name: dayName + " " + dateText
    Accessible.description: programCount + " programs"
    Accessible.selected: isSelected
    Accessible.onPressAction: activated()

    // The selected look: the accent gradient with a soft shadow.
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: -4
        z: -1
        radius: parent.radius
        color: Qt.rgba(1, 0.42, 0.21, 0.25)
        opacity: entry.isSelected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        opacity: entry.isSelected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#FF6B35" }
            GradientStop { position: 1; color: "#FF8E53" }
        }
    }

    // The focus ring, above the selected look.
    Rectangle {
        anchors.fill: parent
        z: 2
        radius: parent.radius
        color: "transparent"
        border.width: 2
        border.color: "white"
        visible: entry.activeFocus
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: { entry.forceActiveFocus(); entry.activated() }
    }
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    Keys.onSpacePressed: activated()
    Keys.onDownPressed: move(1)
    Keys.onUpPressed: move(-1)
    function move(step) {
        const list = ListView.view
        if (!list)
            return
        const next = index + step
        if (next < 0 || next >= list.count)
            return
        list.currentIndex = next
        list.positionViewAtIndex(next, ListView.Contain)
        if (list.currentItem)
            list.currentItem.forceActiveFocus()
    }

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12; leftMargin: 16; rightMargin: 16 }
        spacing: 6
        Item {
            width: parent.width
            height: dayColumn.implicitHeight
            Column {
                id: dayColumn
                Text {
                    textFormat: Text.PlainText
                    text: entry.dayName
                    color: entry.isSelected ? "white" : Theme.textSecondary
                    font.pixelSize: 12
                    font.bold: true
                    font.letterSpacing: 1
                    Accessible.ignored: true
                }
                Text {
                    textFormat: Text.PlainText
                    text: entry.dateText
                    color: "white"
                    font.pixelSize: 18
                    font.bold: true
                    Accessible.ignored: true
                }
            }
            Rectangle {
                objectName: "todayBadge"
                visible: entry.isToday
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: todayText.implicitWidth + 14
                height: 20
                radius: 10
                color: entry.isSelected ? Qt.rgba(1, 1, 1, 0.25) : Qt.rgba(1, 0.42, 0.21, 0.2)
                Text {
                    textFormat: Text.PlainText
                    id: todayText
                    anchors.centerIn: parent
                    text: "TODAY"
                    color: entry.isSelected ? "white" : Theme.accent
                    font.pixelSize: 10
                    font.bold: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            text: entry.programCount + " programs"
            color: entry.isSelected ? Qt.rgba(1, 1, 1, 0.9) : Theme.textSecondary
            font.pixelSize: 12
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            visible: entry.availableCount > 0
            spacing: 4
            Icon { name: "replay"; size: 14; color: entry.isSelected ? "white" : "#10B981"; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                objectName: "availableCount"
                text: entry.availableCount + " available"
                color: entry.isSelected ? "white" : "#10B981"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
