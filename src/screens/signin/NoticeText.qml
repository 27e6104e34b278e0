import QtQuick
import QtQuick.Layouts
import Vantora

Text {
    textFormat: Text.PlainText
    Layout.fillWidth: true
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    color: "#D1D5DB"
    font.pixelSize: 15
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
