import QtQuick
import QtQuick.Controls
import Vantora

// What went wrong loading the series, and the way to try again.
Rectangle {
    id: state
    objectName: "seriesError"
    property string message
    signal retry()

    height: column.implicitHeight + 64
    radius: 20
    color: Theme.glass
    border.color: Theme.glassBorder

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 32
        spacing: 14
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72; height: 72; radius: 36
            color: Qt.rgba(0.94, 0.27, 0.27, 0.15)
            Icon { anchors.centerIn: parent; name: "error_outline"; size: 40; color: Theme.error }
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Oops! Something went wrong"
            color: "white"
            font.pixelSize: 22
            font.bold: true
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            textFormat: Text.PlainText
            objectName: "seriesErrorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: state.message
            color: Theme.textSecondary
            font.pixelSize: 15
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { width: 1; height: 4 }
        Button {
            id: retryButton
            objectName: "retryButton"
            anchors.horizontalCenter: parent.horizontalCenter
            focusPolicy: Qt.StrongFocus
            leftPadding: 24
            rightPadding: 24
            contentItem: Row {
                spacing: 8
                Icon { name: "refresh"; size: 20; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    textFormat: Text.PlainText
                    text: "Retry"
                    color: "white"
                    font.pixelSize: 15
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            background: Rectangle {
                implicitHeight: 46
                radius: 23
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.accent }
                    GradientStop { position: 1; color: Theme.accentEnd }
                }
                border.width: retryButton.activeFocus ? 2 : 0
                border.color: "white"
            }
            onClicked: state.retry()
            Keys.onReturnPressed: state.retry()
            Keys.onEnterPressed: state.retry()
            Accessible.role: Accessible.Button
            Accessible.name: "Retry"
            Accessible.onPressAction: state.retry()
        }
    }
}
