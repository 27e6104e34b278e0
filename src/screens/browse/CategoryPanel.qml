import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantora

// The categories of the catalogue with their counts; the selected one is tinted with the accent.
// Keyboard: Up/Down move (the current row of the list, -1 being "All Categories"), Enter or Space
// chooses, as a tap does.
Rectangle {
    id: panel
    required property var screen
    radius: 16
    color: "#111827"

    // An arrow that leads out of the panel.
    signal leaveUp()
    signal leaveRight()

    function takeFocus() {
        list.forceActiveFocus(Qt.TabFocusReason)
    }
    function chooseCurrent() {
        if (list.currentIndex < 0)
            panel.screen.selectAllCategories()
        else
            panel.screen.selectCategory(panel.screen.categories[list.currentIndex].value)
    }
    // The row of the chosen category, -1 for "All Categories".
    function selectedRow() {
        if (!panel.screen.hasSelectedCategory)
            return -1
        const entries = panel.screen.categories
        for (let i = 0; i < entries.length; ++i)
            if (entries[i].value === panel.screen.selectedCategory)
                return i
        return -1
    }

    component Entry: Rectangle {
        id: entry
        property string label
        property int count
        property bool selected
        property bool keyboardFocus
        signal chosen()
        width: ListView.view ? ListView.view.width : 0
        height: 46
        radius: 10
        color: selected ? Qt.rgba(1, 0.42, 0.21, 0.16) : (area.containsMouse ? Qt.rgba(1, 1, 1, 0.05) : "transparent")
        border.width: keyboardFocus ? 2 : 1
        border.color: keyboardFocus ? Material.accent : selected ? Theme.accent : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: label + ", " + count
        Accessible.onPressAction: chosen()
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; right: badge.left; verticalCenter: parent.verticalCenter; leftMargin: 12; rightMargin: 8 }
            text: entry.label
            color: entry.selected ? Theme.accent : "#E5E7EB"
            font.pixelSize: 14
            font.weight: entry.selected ? Font.DemiBold : Font.Normal
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Rectangle {
            id: badge
            anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 10 }
            height: 22
            width: Math.max(30, countText.implicitWidth + 14)
            radius: 11
            color: entry.selected ? Theme.accent : Qt.rgba(1, 1, 1, 0.08)
            Text {
                textFormat: Text.PlainText
                id: countText
                anchors.centerIn: parent
                text: entry.count
                color: entry.selected ? "white" : Theme.textSecondary
                font.pixelSize: 12
            }
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: entry.chosen()
        }
    }

    Text {
        textFormat: Text.PlainText
        id: heading
        anchors { left: parent.left; top: parent.top; margins: 16 }
        text: "Categories"
        color: "white"
        font.pixelSize: 18
        font.bold: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    ListView {
        id: list
        objectName: "categoryList"
        anchors { left: parent.left; right: parent.right; top: heading.bottom; bottom: parent.bottom; margins: 10 }
        clip: true
        spacing: 4
        boundsBehavior: Flickable.StopAtBounds
        model: panel.screen.categories
        activeFocusOnTab: true
        keyNavigationEnabled: true
        // Coming in by keyboard starts at the chosen category.
        onActiveFocusChanged: if (activeFocus) {
            currentIndex = panel.selectedRow()
            if (currentIndex < 0)
                positionViewAtBeginning()
        }
        // The list's own Up/Down first (Down from "All Categories" reaches the first category); Up from
        // the first category reaches "All Categories", the header.
        Keys.priority: Keys.AfterItem
        Keys.onUpPressed: {
            if (currentIndex >= 0) {
                currentIndex = -1
                positionViewAtBeginning()
            } else {
                panel.leaveUp()
            }
        }
        Keys.onRightPressed: event => {
            if (event.modifiers === Qt.NoModifier)
                panel.leaveRight()
            else
                event.accepted = false
        }
        Keys.onReturnPressed: panel.chooseCurrent()
        Keys.onEnterPressed: panel.chooseCurrent()
        Keys.onSpacePressed: panel.chooseCurrent()
        Accessible.role: Accessible.List
        Accessible.name: "Categories"
        ScrollBar.vertical: ScrollBar {}
        header: Entry {
            label: "All Categories"
            count: panel.screen.totalCount
            selected: !panel.screen.hasSelectedCategory
            keyboardFocus: list.activeFocus && list.currentIndex < 0
            onChosen: panel.screen.selectAllCategories()
        }
        delegate: Entry {
            required property var modelData
            label: modelData.label
            count: modelData.count
            selected: panel.screen.hasSelectedCategory && panel.screen.selectedCategory === modelData.value
            keyboardFocus: ListView.isCurrentItem && list.activeFocus
            onChosen: panel.screen.selectCategory(modelData.value)
        }
    }
}
