import QtQuick

// The application window. It needs Qt Quick alone, so it is on screen while the rest of the interface
// (the controls, the screens) is still being loaded and built in the background; until then it shows
// the theme's background colour.
Window {
    id: root
    width: 1280
    height: 800
    visible: true
    title: "Vantora Player"
    color: "#303030"

    // Set when the app cannot start (the preferences store could not be opened).
    property string startupError: ""

    // The rest of the interface could not be built (a Qt module it needs is not installed, say).
    readonly property bool interfaceFailed: content.status === Loader.Error

    Loader {
        id: content
        objectName: "appContent"
        anchors.fill: parent
        asynchronous: true
        focus: true
        source: "AppContent.qml"
    }
}
