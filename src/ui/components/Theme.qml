pragma Singleton
import QtQuick

// Colours shared by the screens.
QtObject {
    readonly property color accent: "#FF6B35"
    readonly property color accentEnd: "#FF8E53"
    readonly property color background: "#0D1117"
    readonly property color signInTop: "#0B1020"
    readonly property color signInBottom: "#1B1035"
    readonly property color textPrimary: "#FFFFFF"
    readonly property color textSecondary: "#9CA3AF"
    readonly property color glass: Qt.rgba(1, 1, 1, 0.07)
    readonly property color glassBorder: Qt.rgba(1, 1, 1, 0.14)
    readonly property color error: "#EF4444"
    readonly property string iconFont: iconLoader.name

    property FontLoader iconLoader: FontLoader { source: "qrc:/qt/qml/Vantora/fonts/MaterialIcons-Regular.ttf" }
}
