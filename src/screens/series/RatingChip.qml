import QtQuick
import Vantora

// The rating in an amber-to-orange chip with a star.
Rectangle {
    id: chip
    property string rating

    implicitWidth: row.implicitWidth + 28
    implicitHeight: 52
    radius: 14
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "#FFC107" }
        GradientStop { position: 1; color: "#FF9800" }
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: "Rating " + rating

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Icon { name: "star"; size: 22; color: "white"; anchors.verticalCenter: parent.verticalCenter }
        Text {
            textFormat: Text.PlainText
            objectName: "ratingText"
            text: chip.rating
            color: "white"
            font.pixelSize: 17
            font.bold: true
            anchors.verticalCenter: parent.verticalCenter
            Accessible.ignored: true
        }
    }
}
