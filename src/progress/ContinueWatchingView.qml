import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantora

// The continue-watching block: a spinner while the store is read, the empty-state panel, or the
// series and movie rows.
Item {
    id: block
    required property var sections
    implicitHeight: sections.isLoading ? 300 : (sections.isEmpty ? emptyPanel.height : rows.implicitHeight)

    BusyIndicator {
        anchors.centerIn: parent
        visible: block.sections.isLoading
        running: visible
        Material.accent: Theme.accent
    }

    Rectangle {
        id: emptyPanel
        objectName: "continueWatchingEmpty"
        visible: !block.sections.isLoading && block.sections.isEmpty
        x: 48
        width: parent.width - 96
        height: 220
        radius: 20
        color: "#161B22"
        border.color: Qt.rgba(1, 1, 1, 0.06)
        Column {
            anchors.centerIn: parent
            spacing: 12
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 72; height: 72; radius: 18
                color: Qt.rgba(1, 0.42, 0.21, 0.15)
                Icon { anchors.centerIn: parent; name: "play_circle_outline"; size: 44; color: Theme.accent }
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "No Content in Progress"
                color: "white"
                font.pixelSize: 20
                font.bold: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                horizontalAlignment: Text.AlignHCenter
                text: "Start watching movies or series to see them here"
                color: Theme.textSecondary
                font.pixelSize: 14
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Column {
        id: rows
        width: parent.width
        visible: !block.sections.isLoading && !block.sections.isEmpty
        spacing: 0

        ContinueSection {
            objectName: "seriesRow"
            visible: block.sections.seriesCount > 0
            width: parent.width
            title: "Continue Watching Series"
            icon: "tv"
            cards: block.sections.seriesCards
            count: block.sections.seriesCount
            fromColor: "#667EEA"
            toColor: "#764BA2"
            sections: block.sections
        }
        Item { width: 1; height: 40; visible: block.sections.seriesCount > 0 && block.sections.movieCount > 0 }
        ContinueSection {
            objectName: "movieRow"
            visible: block.sections.movieCount > 0
            width: parent.width
            title: "Continue Watching Movies"
            icon: "movie"
            cards: block.sections.movieCards
            count: block.sections.movieCount
            fromColor: "#FF6B35"
            toColor: "#FF8E53"
            sections: block.sections
        }
    }

    // _ContinueSection: header and a strip of at most six cards.
    component ContinueSection: Column {
        id: section
        property string title
        property string icon
        property var cards: []
        property int count
        property color fromColor
        property color toColor
        property var sections
        spacing: 16

        Row {
            x: 48
            spacing: 14
            Rectangle {
                width: 48; height: 48; radius: 14
                gradient: Gradient {
                    GradientStop { position: 0; color: section.fromColor }
                    GradientStop { position: 1; color: section.toColor }
                }
                Icon { anchors.centerIn: parent; name: section.icon; size: 26 }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text { textFormat: Text.PlainText; text: section.title; color: "white"; font.pixelSize: 22; font.bold: true; Accessible.role: Accessible.Heading; Accessible.name: text }
                Text { textFormat: Text.PlainText; text: section.count + " items in progress"; color: Theme.textSecondary; font.pixelSize: 13; Accessible.role: Accessible.StaticText; Accessible.name: text }
            }
        }
        ListView {
            x: 48
            width: parent.width - 48
            height: 320
            orientation: ListView.Horizontal
            spacing: 20
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: section.cards
            delegate: ContinueCard {
                required property var modelData
                record: modelData
                fromColor: section.fromColor
                toColor: section.toColor
                onResume: section.sections.resume(modelData.contentId)
                onRemove: section.sections.askToRemove(modelData.contentId)
            }
        }
    }

    // The removal question.
    Popup {
        id: removal
        objectName: "removalDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 420, 420)
        modal: true
        focus: true
        padding: 24
        visible: block.sections.removalOpen
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onClosed: if (block.sections.removalOpen) block.sections.cancelRemoval()
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
        background: Rectangle { radius: 20; color: "#161B22"; border.color: Theme.glassBorder }
        contentItem: ColumnLayout {
            spacing: 14
            Accessible.role: Accessible.Dialog
            Accessible.name: "Remove from Continue Watching"
            Icon { Layout.alignment: Qt.AlignHCenter; name: "delete"; size: 44; color: Theme.error }
            Text {
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignHCenter
                text: "Remove from Continue Watching"
                color: "white"
                font.pixelSize: 20
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Are you sure you want to remove \"" + block.sections.removalTitle + "\" from continue watching?"
                color: "#D1D5DB"
                font.pixelSize: 15
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Button {
                    objectName: "cancelRemovalButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Cancel"
                    flat: true
                    background: Rectangle { radius: 10; color: "transparent"; border.color: Theme.glassBorder }
                    onClicked: block.sections.cancelRemoval()
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                }
                Button {
                    objectName: "confirmRemovalButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: "Remove"
                    background: Rectangle { radius: 10; color: Theme.error }
                    onClicked: block.sections.confirmRemoval()
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                }
            }
        }
    }
}
