import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantora

// What the application window shows: the stack of screens that follows the Navigator, the toast, the
// shortcuts overlay and the start-up error. The theme comes from qtquickcontrols2.conf.
FocusScope {
    id: root
    focus: true
    readonly property string startupError: Window.window ? Window.window.startupError : ""

    // Whether a popup (dialog, menu) is open over the screens: it takes Escape for itself.
    function popupOpen() {
        const shown = stack.Overlay.overlay ? stack.Overlay.overlay.children : []
        for (let i = 0; i < shown.length; ++i)
            if (shown[i].visible)
                return true
        return false
    }

    // The back action of a pushed screen, as its back control does it: the view's goBack, else the
    // screen's goBack or close, else a plain pop.
    function goBack(host) {
        if (stack.depth < 2 || host !== stack.currentItem || root.popupOpen())
            return false
        const view = host.item
        if (view && typeof view.goBack === "function")
            view.goBack()
        else if (typeof host.screen.goBack === "function")
            host.screen.goBack()
        else if (typeof host.screen.close === "function")
            host.screen.close()
        else
            navigator.pop()
        return true
    }

    Component {
        id: screenHost
        // A focus scope around each view: keys a view leaves unhandled arrive here, so Escape and
        // Alt+Left go back from every pushed screen while a screen's own Escape handling comes first.
        Loader {
            required property var screen
            focus: true
            // Every view is built over several frames, its list delegates too, so the interface keeps
            // answering (and the screen below keeps animating) while it is made.
            asynchronous: true
            Component.onCompleted: setSource(screen.viewUrl, { screen: screen })
            Component.onDestruction: navigator.viewDestroyed(screen)
            Keys.onPressed: event => {
                const escape = event.key === Qt.Key_Escape && event.modifiers === Qt.NoModifier
                const altLeft = event.key === Qt.Key_Left && event.modifiers === Qt.AltModifier
                if ((escape || altLeft) && root.goBack(this)) {
                    event.accepted = true
                } else if (status !== Loader.Ready && (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)) {
                    // Until the view is built Tab has nowhere to go on this screen; it must not move
                    // the focus into the screen below.
                    event.accepted = true
                } else if (event.key === Qt.Key_F1 || event.text === "?") {
                    shortcutsOverlay.rows = item && item.shortcuts ? item.shortcuts : root.defaultShortcuts
                    shortcutsOverlay.open()
                    event.accepted = true
                }
            }
        }
    }

    StackView {
        id: stack
        objectName: "screenStack"
        anchors.fill: parent
        visible: root.startupError === ""
        focus: true
        Component.onCompleted: {
            navigator.setViewsAttached(true)
            // The screens pushed while this was being built.
            for (const screen of navigator.screens())
                push(screenHost, { screen: screen }, StackView.Immediate)
        }
        // The screen on top holds the keyboard, also after the one above it was popped.
        onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()
    }

    // Focus that falls out of the screens (a dialog closed: the window gives its focus to its root) goes
    // back to the screen on top, so its keys keep working. A popup still closing when that happens
    // holds the focus no more.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() { root.refocusScreen() }
    }
    function refocusScreen() {
        const focused = root.Window.activeFocusItem
        const nowhere = !focused || focused === root.Window.contentItem || focused === root.parent || focused === root
        if (nowhere && stack.currentItem)
            stack.currentItem.forceActiveFocus()
    }

    Connections {
        target: navigator
        function onPushed(screen) { stack.push(screenHost, { screen: screen }) }
        function onReplaced(screen) { stack.replace(stack.currentItem, screenHost, { screen: screen }) }
        function onReplacedAll(screen) { stack.replace(null, screenHost, { screen: screen }) }
        function onPopped() { stack.pop() }
    }

    Toast {}

    // The keys every screen shares; a view lists its own in a `shortcuts` property ([keys, action] pairs).
    readonly property var defaultShortcuts: [
        ["Tab, Shift+Tab", "Move between controls"], ["Enter, Space", "Activate"],
        ["Escape, Alt+Left", "Close a dialog, go back"], ["?, F1", "Keyboard shortcuts"]
    ]

    Popup {
        id: shortcutsOverlay
        objectName: "shortcutsOverlay"
        property var rows: []
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 480, 480)
        modal: true
        focus: true
        padding: 24
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
        background: Rectangle { radius: 18; color: "#161B22"; border.color: Qt.rgba(1, 1, 1, 0.12) }
        contentItem: ColumnLayout {
            spacing: 10
            Accessible.role: Accessible.Dialog
            Accessible.name: "Keyboard shortcuts"
            Keys.onReturnPressed: shortcutsOverlay.close()
            Keys.onEnterPressed: shortcutsOverlay.close()
            Text {
                textFormat: Text.PlainText
                text: "Keyboard shortcuts"
                color: "white"
                font.pixelSize: 22
                font.bold: true
                Layout.bottomMargin: 6
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Repeater {
                model: shortcutsOverlay.rows
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 16
                    Rectangle {
                        Layout.preferredWidth: 150
                        Layout.preferredHeight: 30
                        radius: 8
                        color: Qt.rgba(1, 1, 1, 0.08)
                        border.color: Qt.rgba(1, 1, 1, 0.2)
                        Text {
                            textFormat: Text.PlainText
                            anchors.centerIn: parent
                            text: modelData[0]
                            color: "white"
                            font.pixelSize: 13
                            font.bold: true
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: modelData[1]
                        color: Qt.rgba(1, 1, 1, 0.8)
                        font.pixelSize: 14
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: modelData[0] + ": " + text
                    }
                }
            }
        }
    }

    Pane {
        anchors.fill: parent
        visible: root.startupError !== ""
        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 560)
            spacing: 16
            Label {
                textFormat: Text.PlainText
                text: "Vantora Player cannot start"
                font.pixelSize: 24
                font.bold: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.startupError
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Button {
                objectName: "quitButton"
                text: "Quit"
                highlighted: true
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: Qt.exit(2)
            }
        }
    }
}
