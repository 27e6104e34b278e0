import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantora

// The browsing screen: header bar, search field, category panel and the grid of cards.
// Keyboard: Ctrl+F or "/" searches, arrows move through the grid and the categories, Enter or Space
// opens or chooses, Escape clears the search and then goes back (the application root does the back).
Rectangle {
    id: view
    required property var screen
    color: Theme.background

    readonly property var shortcuts: [
        ["Ctrl+F, /", "Search"], ["Arrow keys", "Move through the items and the categories"],
        ["Enter, Space", "Open the item, choose the category"], ["Escape", "Clear the search, go back"],
        ["Alt+Left", "Go back"], ["Tab, Shift+Tab", "Move between controls"], ["?, F1", "Keyboard shortcuts"]
    ]

    function focusSearch() {
        search.forceActiveFocus(Qt.ShortcutFocusReason)
        search.selectAll()
    }

    // Keys the focused control leaves unhandled; a "/" typed into the search field is text and never
    // arrives here.
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape && event.modifiers === Qt.NoModifier && view.screen.searchText !== "") {
            view.screen.clearSearch()
            event.accepted = true
        } else if ((event.key === Qt.Key_F && event.modifiers === Qt.ControlModifier)
                   || (event.text === "/" && !search.activeFocus)) {
            view.focusSearch()
            event.accepted = true
        }
    }

    // Header bar.
    Rectangle {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 76
        color: "#111827"
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 16
            spacing: 12
            ToolButton {
                objectName: "backButton"
                contentItem: Icon { name: "arrow_back"; size: 24 }
                FocusRing { visible: parent.visualFocus }
                onClicked: view.screen.goBack()
                Accessible.role: Accessible.Button
                Accessible.name: "Back"
                Accessible.onPressAction: clicked()
            }
            Column {
                Layout.fillWidth: true
                Text {
                    textFormat: Text.PlainText
                    text: view.screen.title
                    color: "white"
                    font.pixelSize: 22
                    font.bold: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "itemCount"
                    text: view.screen.filteredCount + " items available"
                    color: Theme.textSecondary
                    font.pixelSize: 13
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            ToolButton {
                objectName: "refreshButton"
                contentItem: Icon { name: "refresh"; size: 24 }
                FocusRing { visible: parent.visualFocus }
                onClicked: view.screen.refreshPlaylist()
                ToolTip.visible: hovered
                ToolTip.text: "Refresh Playlist"
                Accessible.role: Accessible.Button
                Accessible.name: "Refresh Playlist"
                Accessible.onPressAction: clicked()
            }
        }
    }

    // Loading view.
    Column {
        anchors.centerIn: parent
        spacing: 16
        visible: view.screen.isLoading
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
            Material.accent: Theme.accent
        }
        Text {
            textFormat: Text.PlainText
            text: "Loading categories and content..."
            color: Theme.textSecondary
            font.pixelSize: 16
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // Content.
    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        anchors.margins: 16
        spacing: 16
        visible: !view.screen.isLoading

        // Search field.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            radius: 14
            color: Theme.glass
            border.color: search.activeFocus ? Theme.accent : Theme.glassBorder
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 6
                Icon { name: "search"; size: 22; color: Theme.textSecondary }
                TextField {
                    id: search
                    objectName: "searchField"
                    Layout.fillWidth: true
                    text: view.screen.searchText
                    onTextEdited: view.screen.searchText = text
                    placeholderText: "Search " + view.screen.title.toLowerCase() + "..."
                    placeholderTextColor: Qt.rgba(1, 1, 1, 0.35)
                    color: "white"
                    background: null
                    selectByMouse: true
                    Keys.onDownPressed: grid.forceActiveFocus(Qt.TabFocusReason)
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Search " + view.screen.title.toLowerCase()
                }
                ToolButton {
                    objectName: "clearSearchButton"
                    visible: view.screen.searchText !== ""
                    contentItem: Icon { name: "clear"; size: 20; color: Theme.textSecondary }
                    FocusRing { visible: parent.visualFocus }
                    onClicked: view.screen.clearSearch()
                    Accessible.role: Accessible.Button
                    Accessible.name: "Clear search"
                    Accessible.onPressAction: clicked()
                }
            }
        }

        // The panel and the grid are placed by anchors: a row layout could leave the panel unplaced
        // when it appeared (the categories arriving) while the view was still being built.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CategoryPanel {
                id: categoryPanel
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                width: 320
                visible: view.screen.categories.length > 0
                screen: view.screen
                onLeaveUp: view.focusSearch()
                onLeaveRight: grid.forceActiveFocus(Qt.TabFocusReason)
            }

            GridView {
                id: grid
                objectName: "channelGrid"
                anchors {
                    left: categoryPanel.visible ? categoryPanel.right : parent.left
                    leftMargin: categoryPanel.visible ? 16 : 0
                    right: parent.right
                    top: parent.top
                    bottom: parent.bottom
                }
                clip: true
                model: view.screen.grid
                // As many columns as fit with cells at most 220 wide, 16 apart; cells are 3:4.
                readonly property int columns: Math.max(1, Math.ceil((width + 16) / (220 + 16)))
                cellWidth: width / columns
                cellHeight: (cellWidth - 16) / 0.75 + 16
                cacheBuffer: cellHeight * 2
                // Cards scrolled out are kept for the cards scrolled in, not built again.
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                // The arrows move the current card (the view scrolls to keep it in sight); an arrow that
                // leads off the grid moves to the search field or the category panel. Arrows with a
                // modifier (Alt+Left goes back) are left to the screens around.
                focus: true
                activeFocusOnTab: true
                keyNavigationEnabled: false
                Keys.onPressed: event => {
                    if (event.modifiers !== Qt.NoModifier && event.modifiers !== Qt.KeypadModifier)
                        return
                    const before = grid.currentIndex
                    switch (event.key) {
                    case Qt.Key_Up:
                        grid.moveCurrentIndexUp()
                        if (grid.currentIndex === before)
                            view.focusSearch()
                        break
                    case Qt.Key_Down: grid.moveCurrentIndexDown(); break
                    case Qt.Key_Right: grid.moveCurrentIndexRight(); break
                    case Qt.Key_Left:
                        // From the first column the panel beside the grid comes next, not the row above.
                        if (grid.currentIndex % grid.columns !== 0)
                            grid.moveCurrentIndexLeft()
                        else if (categoryPanel.visible)
                            categoryPanel.takeFocus()
                        break
                    case Qt.Key_Return:
                    case Qt.Key_Enter:
                    case Qt.Key_Space: view.screen.openItem(grid.currentIndex); break
                    default: return
                    }
                    // The view's own following lags behind fast key repeats while cards are still being
                    // built; placing it directly keeps the current card in sight.
                    if (grid.currentIndex !== before)
                        grid.positionViewAtIndex(grid.currentIndex, GridView.Contain)
                    event.accepted = true
                }
                Accessible.role: Accessible.List
                Accessible.name: view.screen.title
                Connections {
                    target: grid.model
                    function onRowsReplaced() {
                        grid.currentIndex = grid.count > 0 ? 0 : -1
                        grid.positionViewAtBeginning()
                    }
                }
                ScrollBar.vertical: ScrollBar {}
                delegate: ChannelCard {
                    width: grid.cellWidth - 16
                    height: grid.cellHeight - 16
                    kindLabel: view.screen.kindLabel
                    kindIcon: view.screen.kindIcon
                    showProgress: view.screen.catalogueKind !== "live"
                    keyboardFocus: GridView.isCurrentItem && grid.activeFocus
                    onTapped: view.screen.openItem(index)
                }
            }
        }
    }

    MovieResumeDialog {
        screen: view.screen
    }
}
