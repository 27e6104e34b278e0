import QtQuick
import Vantora

// The floating transient message at the bottom of the window.
Rectangle {
    id: toast
    property string message
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 40
    width: label.implicitWidth + 40
    height: 44
    radius: 22
    property color defaultColor: "#323232"
    color: defaultColor
    opacity: 0
    visible: opacity > 0
    z: 1000

    Text {
        textFormat: Text.PlainText
        id: label
        anchors.centerIn: parent
        text: toast.message
        color: "white"
        font.pixelSize: 14
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    Behavior on opacity { NumberAnimation { duration: 200 } }
    Timer { id: hide; interval: 2500; onTriggered: toast.opacity = 0 }

    Connections {
        target: Toaster
        function onMessageShown(message, background, milliseconds) {
            toast.message = message
            toast.color = background !== "" ? background : toast.defaultColor
            hide.interval = milliseconds
            toast.opacity = 1
            hide.restart()
        }
    }
}
