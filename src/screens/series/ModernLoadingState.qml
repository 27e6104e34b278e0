import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantora

// A spinner in a rounded card while the series information is on its way.
Rectangle {
    objectName: "seriesLoading"
    width: column.implicitWidth + 64
    height: column.implicitHeight + 56
    radius: 20
    color: Theme.glass
    border.color: Theme.glassBorder

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 18
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: parent.parent.visible
            Material.accent: Theme.accent
            Accessible.role: Accessible.Indicator
            Accessible.name: "Loading series details"
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Loading series details..."
            color: Theme.textSecondary
            font.pixelSize: 16
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
