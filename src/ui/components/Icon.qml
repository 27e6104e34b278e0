import QtQuick

// A Material Design icon by its name ("person", "lock", "visibility", ...).
Text {
    textFormat: Text.PlainText
    id: icon
    property string name
    property real size: 24
    text: name
    font.family: Theme.iconFont
    font.pixelSize: size
    color: "white"
    renderType: Text.QtRendering
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
