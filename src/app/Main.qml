import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantora

// The application root: the window, its theme and the stack of screens that follows the Navigator.
ApplicationWindow {
    id: root
    width: 1280
    height: 800
    visible: true
    title: "Vantora Player"

    Material.theme: Material.Dark
    Material.primary: Material.Blue
    Material.accent: Material.Blue

    // Set when the app cannot start (the preferences store could not be opened).
    property string startupError: ""

    Component {
        id: screenHost
        Loader {
            required property var screen
            Component.onCompleted: setSource(screen.viewUrl, { screen: screen })
            Component.onDestruction: navigator.viewDestroyed(screen)
        }
    }

    StackView {
        id: stack
        anchors.fill: parent
        visible: root.startupError === ""
        Component.onCompleted: navigator.setViewsAttached(true)
    }

    Connections {
        target: navigator
        function onPushed(screen) { stack.push(screenHost, { screen: screen }) }
        function onReplaced(screen) { stack.replace(stack.currentItem, screenHost, { screen: screen }) }
        function onPopped() { stack.pop() }
    }

    Toast {}

    Pane {
        anchors.fill: parent
        visible: root.startupError !== ""
        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 560)
            spacing: 16
            Label {
                text: "Vantora Player cannot start"
                font.pixelSize: 24
                font.bold: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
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
