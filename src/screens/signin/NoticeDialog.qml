import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantora

// The frame shared by the version check's notices: an icon, a title, free content and a button row.
// Enter presses the focused button, else the main (primary) one; Escape runs `dismiss` where set.
Popup {
    id: notice
    property var dismiss: null
    focus: true
    property string icon
    property color iconColor: Theme.accent
    property string title
    default property alias content: body.data
    property alias buttons: buttonRow.data

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 460, 460)
    modal: true
    padding: 28
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    background: Rectangle {
        radius: 22
        color: "#161B26"
        border.color: Theme.glassBorder
    }
    function pressDefault() {
        const row = buttonRow.children
        for (let i = 0; i < row.length; ++i)
            if (row[i].activeFocus && row[i].clicked) { row[i].clicked(); return }
        for (let i = 0; i < row.length; ++i)
            if (row[i].primary) { row[i].clicked(); return }
    }

    contentItem: ColumnLayout {
        spacing: 16
        focus: true
        Keys.onReturnPressed: notice.pressDefault()
        Keys.onEnterPressed: notice.pressDefault()
        Keys.onEscapePressed: event => {
            if (notice.dismiss) notice.dismiss()
            event.accepted = true
        }
        Accessible.role: Accessible.Dialog
        Accessible.name: notice.title
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 72
            height: 72
            radius: 36
            color: Qt.rgba(notice.iconColor.r, notice.iconColor.g, notice.iconColor.b, 0.15)
            Icon { anchors.centerIn: parent; name: notice.icon; size: 38; color: notice.iconColor }
        }
        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: notice.title
            color: "white"
            font.pixelSize: 24
            font.bold: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 12
        }
        RowLayout {
            id: buttonRow
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12
        }
    }
}
