import QtQuick
import QtQuick.Controls
import Vantora

// The transparent bar over the page: a dark top gradient, the back button and the series' name.
Item {
    id: bar
    property string title
    signal back()
    height: 72

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.7) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    ToolButton {
        id: backButton
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.StrongFocus
        contentItem: Icon { name: "arrow_back"; size: 24 }
        background: Rectangle {
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: Qt.rgba(0, 0, 0, 0.35)
            border.width: backButton.activeFocus ? 2 : 0
            border.color: Theme.accent
        }
        onClicked: bar.back()
        Keys.onReturnPressed: bar.back()
        Keys.onEnterPressed: bar.back()
        Accessible.role: Accessible.Button
        Accessible.name: "Back"
        Accessible.onPressAction: bar.back()
    }

    Rectangle {
        objectName: "titlePill"
        anchors.centerIn: parent
        width: Math.min(titleText.implicitWidth + 36, parent.width - 160)
        height: 40
        radius: 20
        color: Qt.rgba(0, 0, 0, 0.45)
        border.color: Qt.rgba(1, 1, 1, 0.18)
        Text {
            textFormat: Text.PlainText
            id: titleText
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            text: bar.title
            color: "white"
            font.pixelSize: 17
            font.bold: true
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
}
