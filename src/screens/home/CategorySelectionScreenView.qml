import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantora

// The home screen: loading view, then the navigation bar over one scrolling page (featured slider,
// continue watching, quick access cards).
Rectangle {
    id: view
    required property var screen
    color: Theme.background
    // The page is shown once the featured slider is built: the slider is made over a few frames
    // (asynchronously) so that building it never holds the interface, and the loading view stays
    // until then rather than showing a page without its top.
    readonly property bool ready: !view.screen.isLoading && sliderLoader.status === Loader.Ready

    // Loading view.
    Column {
        anchors.centerIn: parent
        spacing: 16
        visible: !view.ready
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.visible
            Material.accent: Theme.accent
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Loading Your Content..."
            color: "white"
            font.pixelSize: 24
            font.bold: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Please wait while we prepare your entertainment"
            color: Theme.textSecondary
            font.pixelSize: 15
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // Navigation bar.
    Rectangle {
        id: navBar
        visible: view.ready
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 80
        color: "#0F141B"
        z: 2
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Qt.rgba(1, 1, 1, 0.06)
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            spacing: 12
            Rectangle {
                width: 44; height: 44; radius: 12
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.accent }
                    GradientStop { position: 1; color: Theme.accentEnd }
                }
                Image {
                    anchors.centerIn: parent
                    width: 32; height: 32
                    source: "qrc:/qt/qml/Vantora/assets/iptv.png"
                    sourceSize: Qt.size(64, 64)
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Vantora logo"
                }
            }
            Text {
                textFormat: Text.PlainText
                text: "VANTORA"
                color: "white"
                font.pixelSize: 22
                font.bold: true
                font.letterSpacing: 3
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { Layout.preferredWidth: 24 }
            Flickable {
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                contentWidth: pills.implicitWidth
                clip: true
                interactive: contentWidth > width
                Row {
                    id: pills
                    spacing: 8
                    Repeater {
                        id: pillRepeater
                        model: view.screen.navItems
                        delegate: Rectangle {
                            id: pill
                            required property string modelData
                            required property int index
                            readonly property bool selected: view.screen.selectedNavIndex === index
                            objectName: "navPill" + index
                            height: 44
                            width: pillText.implicitWidth + 40
                            radius: 22
                            color: selected ? Theme.accent : "transparent"
                            border.color: activeFocus ? "white" : selected ? "transparent" : Qt.rgba(1, 1, 1, 0.15)
                            Behavior on color { ColorAnimation { duration: 200 } }
                            gradient: selected ? pillGradient : null
                            Gradient {
                                id: pillGradient
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: Theme.accent }
                                GradientStop { position: 1; color: Theme.accentEnd }
                            }
                            Text {
                                textFormat: Text.PlainText
                                id: pillText
                                anchors.centerIn: parent
                                text: pill.modelData
                                color: pill.selected ? "white" : Qt.rgba(1, 1, 1, 0.65)
                                font.pixelSize: 15
                                font.weight: pill.selected ? Font.DemiBold : Font.Normal
                                Behavior on color { ColorAnimation { duration: 200 } }
                            }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: view.screen.navTapped(pill.index) }
                            // Keyboard: Tab reaches the pills, Left/Right move between them, Enter or Space opens.
                            activeFocusOnTab: true
                            Keys.onLeftPressed: pillRepeater.itemAt(Math.max(0, index - 1)).forceActiveFocus(Qt.TabFocusReason)
                            Keys.onRightPressed: pillRepeater.itemAt(Math.min(pillRepeater.count - 1, index + 1)).forceActiveFocus(Qt.TabFocusReason)
                            Keys.onReturnPressed: view.screen.navTapped(index)
                            Keys.onEnterPressed: view.screen.navTapped(index)
                            Keys.onSpacePressed: view.screen.navTapped(index)
                            border.width: activeFocus ? 2 : 1
                            Accessible.role: Accessible.PageTab
                            Accessible.name: modelData
                            Accessible.selected: selected
                            Accessible.onPressAction: view.screen.navTapped(index)
                        }
                    }
                }
            }
            ToolButton {
                objectName: "accountButton"
                contentItem: Icon { name: "account_circle"; size: 30 }
                onClicked: view.screen.openAccount()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Accessible.role: Accessible.Button
                Accessible.name: "Account"
                Accessible.onPressAction: clicked()
            }
        }
    }

    // The scrolling page.
    Flickable {
        id: page
        objectName: "homePage"
        visible: view.ready
        anchors { left: parent.left; right: parent.right; top: navBar.bottom; bottom: parent.bottom }
        contentHeight: pageColumn.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: pageColumn
            width: page.width

            Loader {
                id: sliderLoader
                // Built once the descriptions are fetched, so they are there at once.
                width: parent.width
                active: !view.screen.isLoading
                asynchronous: true
                sourceComponent: IsolatedFeaturedSlider {
                    objectName: "featuredSlider"
                    featuredMovies: view.screen.featuredMovies
                    movieDescriptions: view.screen.movieDescriptions
                    placeholderImageUrl: view.screen.placeholderImageUrl
                    windowWidth: view.width
                    onPlayRequested: (index) => view.screen.playFeatured(index)
                }
            }
            Item { width: 1; height: 40 }
            ContinueWatchingView {
                width: parent.width
                sections: view.screen.continueWatching
            }
            Item { width: 1; height: 40 }

            // Quick access.
            Column {
                x: 48
                width: parent.width - 96
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    text: "Browse Library"
                    color: "white"
                    font.pixelSize: 28
                    font.bold: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    textFormat: Text.PlainText
                    text: "Explore our complete collection"
                    color: Theme.textSecondary
                    font.pixelSize: 15
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item { width: 1; height: 12 }
                GridLayout {
                    width: parent.width
                    columns: 3
                    columnSpacing: 20
                    Repeater {
                        model: [
                            { title: "Live TV Channels", count: view.screen.channelCount, unit: " channels", from: "#667EEA", to: "#764BA2", icon: "live_tv" },
                            { title: "Movie Collection", count: view.screen.movieCount, unit: " movies", from: "#FF6B35", to: "#FF8E53", icon: "movie" },
                            { title: "Web Series", count: view.screen.seriesCount, unit: " series", from: "#11998E", to: "#38EF7D", icon: "tv" }
                        ]
                        delegate: QuickAccessCard {
                            required property var modelData
                            required property int index
                            objectName: "quickAccess" + index
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            Layout.preferredHeight: 180
                            title: modelData.title
                            subtitle: modelData.count + modelData.unit
                            count: modelData.count
                            fromColor: modelData.from
                            toColor: modelData.to
                            icon: modelData.icon
                            onActivated: view.screen.openCatalogue(index)
                        }
                    }
                }
            }
            Item { width: 1; height: 60 }
        }
    }

    // The page scrolls to keep the keyboard focus in view.
    Connections {
        target: view.Window.window
        function onActiveFocusItemChanged() { view.revealFocus() }
    }
    function revealFocus() {
        const focused = view.Window.activeFocusItem
        let inPage = false
        for (let p = focused; p; p = p.parent)
            if (p === pageColumn) { inPage = true; break }
        if (!inPage)
            return
        const top = focused.mapToItem(pageColumn, 0, 0).y
        const maxY = Math.max(0, page.contentHeight - page.height)
        if (top < page.contentY)
            page.contentY = Math.max(0, top - 24)
        else if (top + focused.height > page.contentY + page.height)
            page.contentY = Math.min(maxY, top + focused.height - page.height + 24)
    }

    Connections {
        target: view.screen.continueWatching
        function onRemoved(message, background) { Toaster.show(message, background, 3000) }
    }
}
