import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantora

// The catch-up guide: a header with the channel and "WATCH LIVE", then the loading view, the error view
// with "Retry", or the date sidebar beside the selected date's programmes (faded in once loaded).
FocusScope {
    id: view
    required property CatchupTVScreen screen
    focus: true
    Keys.onEscapePressed: screen.close()
    Component.onCompleted: Qt.callLater(() => view.forceActiveFocus())

    Rectangle { anchors.fill: parent; color: Theme.background }

    // _buildModernHeader
    Rectangle {
        id: header
        objectName: "catchupHeader"
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 100
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#161B22" }
            GradientStop { position: 1; color: "#1F1530" }
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.glassBorder }

        Rectangle {
            id: backButton
            objectName: "backButton"
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            width: 44
            height: 44
            radius: 22
            activeFocusOnTab: true
            color: backMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.15) : Qt.rgba(1, 1, 1, 0.08)
            border.width: activeFocus ? 2 : 0
            border.color: "white"
            Icon { anchors.centerIn: parent; name: "arrow_back"; size: 24 }
            MouseArea { id: backMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: view.screen.close() }
            Keys.onReturnPressed: view.screen.close()
            Keys.onEnterPressed: view.screen.close()
            Keys.onSpacePressed: view.screen.close()
            Accessible.role: Accessible.Button
            Accessible.name: "Back"
            Accessible.onPressAction: view.screen.close()
        }

        Rectangle {
            id: logo
            objectName: "channelLogo"
            visible: view.screen.streamIcon !== ""
            anchors { left: backButton.right; leftMargin: 16; verticalCenter: parent.verticalCenter }
            width: visible ? 60 : 0
            height: 60
            radius: 12
            color: Qt.rgba(1, 1, 1, 0.08)
            clip: true
            Image {
                id: logoImage
                anchors.fill: parent
                anchors.margins: 4
                source: view.screen.streamIcon
                sourceSize: Qt.size(120, 120)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                visible: status === Image.Ready
            }
            Icon {
                objectName: "logoFallback"
                anchors.centerIn: parent
                visible: logoImage.status !== Image.Ready
                name: "live_tv"
                size: 32
                color: Theme.textSecondary
            }
            Accessible.role: Accessible.Graphic
            Accessible.name: view.screen.channelName + " logo"
        }

        Column {
            anchors { left: logo.right; leftMargin: 16; right: watchLive.left; rightMargin: 16; verticalCenter: parent.verticalCenter }
            spacing: 4
            Rectangle {
                width: pillRow.implicitWidth + 16
                height: 22
                radius: 11
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.accent }
                    GradientStop { position: 1; color: Theme.accentEnd }
                }
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 4
                    Icon { name: "history"; size: 14; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        textFormat: Text.PlainText
                        text: "CATCH-UP TV"
                        color: "white"
                        font.pixelSize: 11
                        font.bold: true
                        font.letterSpacing: 1
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "channelName"
                width: parent.width
                text: view.screen.channelName
                color: Theme.textPrimary
                font.pixelSize: 24
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                textFormat: Text.PlainText
                objectName: "daysAvailable"
                text: view.screen.daysAvailable + " days of programming available"
                color: Theme.textSecondary
                font.pixelSize: 13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Rectangle {
            id: watchLive
            objectName: "watchLiveButton"
            anchors { right: parent.right; rightMargin: 24; verticalCenter: parent.verticalCenter }
            width: watchRow.implicitWidth + 32
            height: 44
            radius: 22
            activeFocusOnTab: true
            color: watchMouse.containsMouse ? "#DC2626" : "#EF4444"
            border.width: activeFocus ? 2 : 0
            border.color: "white"
            Row {
                id: watchRow
                anchors.centerIn: parent
                spacing: 8
                Rectangle { width: 8; height: 8; radius: 4; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    textFormat: Text.PlainText
                    text: "WATCH LIVE"
                    color: "white"
                    font.pixelSize: 14
                    font.bold: true
                    font.letterSpacing: 1
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.ignored: true
                }
            }
            MouseArea { id: watchMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: view.screen.watchLive() }
            Keys.onReturnPressed: view.screen.watchLive()
            Keys.onEnterPressed: view.screen.watchLive()
            Keys.onSpacePressed: view.screen.watchLive()
            Accessible.role: Accessible.Button
            Accessible.name: "WATCH LIVE"
            Accessible.onPressAction: view.screen.watchLive()
        }
    }

    Item {
        id: body
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }

        // _buildLoadingState
        Column {
            objectName: "catchupLoading"
            visible: view.screen.isLoading
            anchors.centerIn: parent
            spacing: 12
            BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible; Material.accent: Theme.accent }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Loading EPG Data..."
                color: Theme.textPrimary
                font.pixelSize: 18
                font.bold: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Fetching program schedule"
                color: Theme.textSecondary
                font.pixelSize: 14
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        // _buildErrorState
        Column {
            objectName: "catchupError"
            visible: view.screen.hasError
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 520)
            spacing: 12
            Icon { name: "error_outline"; size: 64; color: Theme.error; anchors.horizontalCenter: parent.horizontalCenter }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Failed to Load EPG"
                color: Theme.textPrimary
                font.pixelSize: 20
                font.bold: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                textFormat: Text.PlainText
                objectName: "catchupErrorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: view.screen.errorMessage
                color: Theme.textSecondary
                font.pixelSize: 14
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Button {
                objectName: "retryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Retry"
                highlighted: true
                Material.accent: Theme.accent
                contentItem: Row {
                    spacing: 6
                    Icon { name: "refresh"; size: 18; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        textFormat: Text.PlainText
                        text: "Retry"
                        color: "white"
                        font.pixelSize: 14
                        font.bold: true
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.ignored: true
                    }
                }
                onClicked: view.screen.retry()
                Keys.onReturnPressed: view.screen.retry()
                Keys.onEnterPressed: view.screen.retry()
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: view.screen.retry()
            }
        }

        Item {
            id: content
            objectName: "catchupContent"
            visible: !view.screen.isLoading && !view.screen.hasError
            anchors.fill: parent
            // Follows the screen's state whenever the view is built: a guide loaded before the view
            // shows at once, one that loads while it is shown fades in.
            opacity: visible ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }

            // _buildDateSidebar
            Rectangle {
                id: sidebar
                objectName: "dateSidebar"
                anchors { top: parent.top; left: parent.left; bottom: parent.bottom }
                width: 280
                color: Qt.rgba(1, 1, 1, 0.03)
                Rectangle { anchors { top: parent.top; right: parent.right; bottom: parent.bottom } width: 1; color: Theme.glassBorder }

                Row {
                    id: sidebarHeading
                    anchors { top: parent.top; left: parent.left; margins: 20 }
                    spacing: 8
                    Icon { name: "calendar_today"; size: 20; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        textFormat: Text.PlainText
                        text: "Select Date"
                        color: Theme.textPrimary
                        font.pixelSize: 16
                        font.bold: true
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }
                ListView {
                    id: dateList
                    objectName: "dateList"
                    anchors { top: sidebarHeading.bottom; topMargin: 16; left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 12; rightMargin: 12 }
                    clip: true
                    spacing: 8
                    model: view.screen.dates
                    boundsBehavior: Flickable.StopAtBounds
                    delegate: CatchupDateEntry {
                        width: dateList.width
                        onActivated: view.screen.selectDate(key)
                    }
                }
            }

            // _buildEpgTimeline
            Item {
                id: timeline
                anchors { top: parent.top; left: sidebar.right; right: parent.right; bottom: parent.bottom; margins: 24 }

                Item {
                    id: timelineHeading
                    visible: view.screen.programmes.count > 0
                    anchors { top: parent.top; left: parent.left; right: parent.right }
                    height: visible ? 40 : 0
                    Text {
                        textFormat: Text.PlainText
                        objectName: "selectedDateHeading"
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter; right: countPill.left; rightMargin: 12 }
                        text: view.screen.selectedDateHeading
                        color: Theme.textPrimary
                        font.pixelSize: 20
                        font.bold: true
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Rectangle {
                        id: countPill
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                        width: countRow.implicitWidth + 20
                        height: 30
                        radius: 15
                        color: Qt.rgba(1, 0.42, 0.21, 0.15)
                        border.color: Qt.rgba(1, 0.42, 0.21, 0.5)
                        Row {
                            id: countRow
                            anchors.centerIn: parent
                            spacing: 6
                            Icon { name: "info_outline"; size: 16; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "programCountPill"
                                text: view.screen.programmes.count + " programs"
                                color: Theme.accent
                                font.pixelSize: 13
                                font.bold: true
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }
                }

                ListView {
                    id: programmeList
                    objectName: "programmeList"
                    visible: view.screen.programmes.count > 0
                    anchors { top: timelineHeading.bottom; topMargin: 16; left: parent.left; right: parent.right; bottom: parent.bottom }
                    clip: true
                    spacing: 16
                    model: view.screen.programmes
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    delegate: EpgCard {
                        width: programmeList.width - 12
                        onPlayRequested: view.screen.playProgramme(index)
                    }
                }

                // _buildEmptyState
                Column {
                    objectName: "catchupEmpty"
                    visible: view.screen.programmes.count === 0
                    anchors.centerIn: parent
                    width: parent.width
                    spacing: 10
                    Icon { name: "event_busy"; size: 64; color: Theme.textSecondary; anchors.horizontalCenter: parent.horizontalCenter }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "No Programs Available"
                        color: Theme.textPrimary
                        font.pixelSize: 18
                        font.bold: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "There are no programs scheduled for this date"
                        color: Theme.textSecondary
                        font.pixelSize: 14
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
