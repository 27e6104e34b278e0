import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantora

// The live channel's short programme guide under the player: a header with the way into the catch-up
// guide, then the loading view, the programmes two to a row, or the empty view. Keeps no state of its own.
Rectangle {
    id: section
    required property EpgListingModel epgListings
    required property bool isLoading
    // "CATCH-UP TV": the owner opens the catch-up guide of its channel.
    signal catchupRequested()

    color: "#0F1420"

    // _buildModernHeader
    Rectangle {
        id: header
        objectName: "epgHeader"
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: 16 }
        height: 64
        radius: 16
        color: Theme.glass
        border.color: Theme.glassBorder

        Rectangle {
            id: headerIcon
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            width: 44
            height: 44
            radius: 12
            gradient: Gradient {
                GradientStop { position: 0; color: "#6366F1" }
                GradientStop { position: 1; color: "#8B5CF6" }
            }
            Icon { anchors.centerIn: parent; name: "live_tv"; size: 24 }
        }
        Column {
            anchors { left: headerIcon.right; leftMargin: 12; right: headerActions.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 2
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: "Electronic Program Guide"
                elide: Text.ElideRight
                color: Theme.textPrimary
                font.pixelSize: 18
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: "Live TV Schedule & Information"
                elide: Text.ElideRight
                color: Theme.textSecondary
                font.pixelSize: 13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Row {
            id: headerActions
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 12

            Rectangle {
                id: catchupButton
                objectName: "catchupTvButton"
                anchors.verticalCenter: parent.verticalCenter
                width: catchupRow.implicitWidth + 28
                height: 38
                radius: 19
                activeFocusOnTab: true
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.accent }
                    GradientStop { position: 1; color: Theme.accentEnd }
                }
                border.width: activeFocus ? 2 : 0
                border.color: "white"
                scale: catchupMouse.pressed ? 0.97 : 1
                Row {
                    id: catchupRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon { name: "history"; size: 18; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        textFormat: Text.PlainText
                        text: "CATCH-UP TV"
                        color: "white"
                        font.pixelSize: 13
                        font.bold: true
                        font.letterSpacing: 1
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.ignored: true
                    }
                }
                MouseArea {
                    id: catchupMouse
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: section.catchupRequested()
                }
                Keys.onReturnPressed: section.catchupRequested()
                Keys.onEnterPressed: section.catchupRequested()
                Keys.onSpacePressed: section.catchupRequested()
                Accessible.role: Accessible.Button
                Accessible.name: "CATCH-UP TV"
                Accessible.onPressAction: section.catchupRequested()
            }

            Rectangle {
                objectName: "epgStatusPill"
                anchors.verticalCenter: parent.verticalCenter
                width: statusRow.implicitWidth + 20
                height: 28
                radius: 14
                color: Qt.rgba(0.06, 0.73, 0.51, 0.15)
                border.color: Qt.rgba(0.06, 0.73, 0.51, 0.5)
                Row {
                    id: statusRow
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle { width: 8; height: 8; radius: 4; color: "#10B981"; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        textFormat: Text.PlainText
                        text: "Updated few seconds ago"
                        color: "#10B981"
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }

    // _buildContent
    Item {
        id: content
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        Column {
            objectName: "epgLoading"
            visible: section.isLoading
            anchors.centerIn: parent
            spacing: 12
            BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
            Text {
                textFormat: Text.PlainText
                text: "Loading EPG data..."
                color: Theme.textSecondary
                font.pixelSize: 15
                anchors.horizontalCenter: parent.horizontalCenter
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        ListView {
            id: rows
            objectName: "epgList"
            visible: !section.isLoading && section.epgListings.count > 0
            anchors { fill: parent; margins: 24 }
            clip: true
            spacing: 16
            model: section.epgListings.pairRows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: Row {
                id: pairRow
                required property int index
                objectName: "epgRow"
                width: rows.width
                spacing: 16
                readonly property real cardWidth: (width - spacing) / 2
                Repeater {
                    model: 2
                    delegate: Item {
                        required property int index
                        readonly property int entry: pairRow.index * 2 + index
                        readonly property var values: section.epgListings.card(entry)
                        width: pairRow.cardWidth
                        height: card.visible ? card.implicitHeight : 1
                        ModernEpgCard {
                            id: card
                            visible: parent.entry < section.epgListings.count
                            width: parent.width
                            title: parent.values.title || ""
                            description: parent.values.description || ""
                            startTime: parent.values.startTime || ""
                            endTime: parent.values.endTime || ""
                            date: parent.values.date || ""
                            durationText: parent.values.durationText || ""
                            isLive: parent.values.isLive === true
                        }
                    }
                }
            }
        }

        Column {
            objectName: "epgEmpty"
            visible: !section.isLoading && section.epgListings.count === 0
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 10
            Icon { name: "tv_off"; size: 64; color: Theme.textSecondary; anchors.horizontalCenter: parent.horizontalCenter }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "No EPG Information Available"
                color: Theme.textPrimary
                font.pixelSize: 18
                font.bold: true
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Check back later for updated program listings"
                color: Theme.textSecondary
                font.pixelSize: 14
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
