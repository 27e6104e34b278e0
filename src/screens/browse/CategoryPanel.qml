import QtQuick
import QtQuick.Controls
import Vantora

// The categories of the catalogue with their counts; the selected one is tinted with the accent.
Rectangle {
    id: panel
    required property var screen
    radius: 16
    color: "#111827"

    component Entry: Rectangle {
        id: entry
        property string label
        property int count
        property bool selected
        signal chosen()
        width: ListView.view ? ListView.view.width : 0
        height: 46
        radius: 10
        color: selected ? Qt.rgba(1, 0.42, 0.21, 0.16) : (area.containsMouse ? Qt.rgba(1, 1, 1, 0.05) : "transparent")
        border.color: selected ? Theme.accent : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: label + ", " + count
        Accessible.onPressAction: chosen()
        Text {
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
        ScrollBar.vertical: ScrollBar {}
        header: Entry {
            label: "All Categories"
            count: panel.screen.totalCount
            selected: !panel.screen.hasSelectedCategory
            onChosen: panel.screen.selectAllCategories()
        }
        delegate: Entry {
            required property var modelData
            label: modelData.label
            count: modelData.count
            selected: panel.screen.hasSelectedCategory && panel.screen.selectedCategory === modelData.value
            onChosen: panel.screen.selectCategory(modelData.value)
        }
    }
}
