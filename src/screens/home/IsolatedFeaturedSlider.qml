import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantora

// The five newest movies as full-width pages that advance every 7 seconds. Its state (page, fade,
// timer) is its own: a page change never touches the rest of the home screen.
Item {
    id: slider
    property var featuredMovies: []
    property var movieDescriptions: ({})
    property string placeholderImageUrl: ""
    property real windowWidth: width
    signal playRequested(int index)

    readonly property bool isLarge: windowWidth > 1024
    readonly property bool isMedium: windowWidth > 600 && !isLarge
    readonly property int sliderHeight: isLarge ? 720 : isMedium ? 500 : 400
    readonly property int sideMargin: isLarge ? 48 : isMedium ? 32 : 16
    readonly property int topMargin: isLarge ? 24 : 16
    readonly property int bottomMargin: isLarge ? 32 : 20
    readonly property int controlsSide: isLarge ? 48 : isMedium ? 32 : 20
    readonly property int controlsBottom: isLarge ? 40 : isMedium ? 28 : 20

    property int currentIndex: 0
    property real fade: 0
    readonly property int count: featuredMovies.length

    implicitHeight: sliderHeight + topMargin + bottomMargin

    // Keyboard: Tab reaches the slider, Left/Right turn its pages, Enter or Space plays the shown movie.
    activeFocusOnTab: true
    Keys.onLeftPressed: previous()
    Keys.onRightPressed: next()
    Keys.onReturnPressed: if (count > 0) playRequested(currentIndex)
    Keys.onEnterPressed: if (count > 0) playRequested(currentIndex)
    Keys.onSpacePressed: if (count > 0) playRequested(currentIndex)
    Rectangle {
        objectName: "sliderFocusRing"
        x: slider.sideMargin - 4
        y: slider.topMargin - 4
        width: slider.width - 2 * slider.sideMargin + 8
        height: slider.sliderHeight + 8
        radius: 28
        color: "transparent"
        border.width: 3
        border.color: "white"
        visible: slider.activeFocus
        z: 10
    }

    NumberAnimation { id: fadeIn; target: slider; property: "fade"; from: 0; to: 1; duration: 800; easing.type: Easing.InOutCubic }
    NumberAnimation { id: pageAnimation; target: pages; property: "contentX"; easing.type: Easing.InOutQuart }

    // _startAutoPlay: restarted by every page change.
    Timer {
        id: autoAdvance
        objectName: "autoAdvance"
        interval: 7000
        repeat: true
        onTriggered: if (slider.visible && slider.count > 0) slider.animateTo((slider.currentIndex + 1) % slider.count, 800)
    }
    Component.onCompleted: { fadeIn.restart(); autoAdvance.restart() }
    Component.onDestruction: autoAdvance.stop()

    function animateTo(index, duration) {
        pageAnimation.stop()
        pageAnimation.to = index * pages.width
        pageAnimation.duration = duration
        pageAnimation.start()
    }
    function next() { if (count > 0) animateTo((currentIndex + 1) % count, 600) }
    function previous() { if (count > 0) animateTo(currentIndex === 0 ? count - 1 : currentIndex - 1, 600) }
    function pageChanged(index) {
        if (index < 0 || index === currentIndex)
            return
        currentIndex = index
        fadeIn.restart()
        autoAdvance.restart()
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.leftMargin: slider.sideMargin
        anchors.rightMargin: slider.sideMargin
        anchors.topMargin: slider.topMargin
        anchors.bottomMargin: slider.bottomMargin
        radius: 24
        color: "#161B22"
        clip: true

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: slider.count === 0
            text: "No featured content available"
            color: Theme.textSecondary
            font.pixelSize: 18
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ListView {
            id: pages
            objectName: "featuredPages"
            anchors.fill: parent
            visible: slider.count > 0
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 600
            boundsBehavior: Flickable.StopAtBounds
            model: slider.featuredMovies
            onCurrentIndexChanged: slider.pageChanged(currentIndex)
            onMovementEnded: slider.pageChanged(indexAt(contentX + width / 2, height / 2))
            Connections {
                target: pageAnimation
                function onFinished() { slider.pageChanged(pages.indexAt(pages.contentX + pages.width / 2, pages.height / 2)) }
            }
            delegate: FeaturedMovieCard {
                required property var modelData
                required property int index
                width: pages.width
                height: pages.height
                opacity: slider.fade
                movie: modelData
                description: slider.movieDescriptions[modelData.streamId]
                placeholderImageUrl: slider.placeholderImageUrl
                isLarge: slider.isLarge
                isMedium: slider.isMedium
                windowWidth: slider.windowWidth
                onPlay: slider.playRequested(index)
            }
        }

        // Shade over the bottom.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 200
            visible: slider.count > 0
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.9) }
            }
        }

        // Controls.
        RowLayout {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            anchors.leftMargin: slider.controlsSide
            anchors.rightMargin: slider.controlsSide
            anchors.bottomMargin: slider.controlsBottom
            visible: slider.count > 0
            spacing: 12

            NavButton {
                objectName: "previousButton"
                visible: !(slider.windowWidth <= 600)
                icon: "chevron_left"
                label: "Previous"
                onActivated: slider.previous()
            }
            NavButton {
                objectName: "nextButton"
                visible: !(slider.windowWidth <= 600)
                icon: "chevron_right"
                label: "Next"
                onActivated: slider.next()
            }
            Item { Layout.fillWidth: true }
            Text {
                textFormat: Text.PlainText
                objectName: "sliderCounter"
                text: (slider.currentIndex + 1) + " / " + slider.count
                color: "white"
                font.pixelSize: 15
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Row {
                spacing: 6
                Repeater {
                    model: Math.min(slider.count, 5)
                    Rectangle {
                        required property int index
                        height: 6
                        radius: 3
                        width: index === slider.currentIndex ? 24 : 6
                        color: index === slider.currentIndex ? Theme.accent : Qt.rgba(1, 1, 1, 0.4)
                        Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
                        Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.InOutQuad } }
                    }
                }
            }
        }
    }

    component NavButton: Rectangle {
        id: nav
        property string icon
        property string label
        signal activated()
        width: 48; height: 48; radius: 24
        color: navArea.containsMouse ? Qt.rgba(1, 1, 1, 0.25) : Qt.rgba(1, 1, 1, 0.15)
        border.color: Qt.rgba(1, 1, 1, 0.25)
        Icon { anchors.centerIn: parent; name: nav.icon; size: 28 }
        MouseArea { id: navArea; anchors.fill: parent; hoverEnabled: true; onClicked: nav.activated() }
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: activated()
    }
}
