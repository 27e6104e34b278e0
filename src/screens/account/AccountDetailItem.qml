import QtQuick
import Vantora

// One line of the account card: a small grey label above its bold value.
Column {
    id: item
    property string label
    property string value
    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    Text {
        textFormat: Text.PlainText
        text: item.label
        color: Theme.textSecondary
        font.pixelSize: 13
        Accessible.ignored: true
    }
    Text {
        textFormat: Text.PlainText
        objectName: "value"
        width: item.width
        text: item.value
        color: "white"
        font.pixelSize: 18
        font.bold: true
        wrapMode: Text.Wrap
        Accessible.ignored: true
    }
}
