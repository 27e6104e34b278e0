import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantora

// The account page: top bar, then the loading, error or details view, and the logout confirmation.
// Keyboard: Tab walks the buttons, Enter or Space presses, Escape closes the dialog or goes back.
FocusScope {
    id: view
    objectName: "accountView"
    required property var screen

    Component.onCompleted: Qt.callLater(() => view.forceActiveFocus())
    Keys.onEscapePressed: event => {
        if (!view.screen.logoutConfirmOpen)
            view.screen.goBack()
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    // Top bar.
    Rectangle {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 64
        color: "#111827"
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 8
            BarButton {
                objectName: "backButton"
                iconName: "arrow_back"
                accessibleName: "Back"
                onClicked: view.screen.goBack()
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: "Account Details"
                color: "white"
                font.pixelSize: 20
                font.bold: true
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            BarButton {
                objectName: "refreshButton"
                iconName: "refresh"
                accessibleName: "Refresh"
                onClicked: view.screen.refresh()
            }
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom }

        // Loading view.
        BusyIndicator {
            objectName: "loadingIndicator"
            anchors.centerIn: parent
            visible: view.screen.isLoading
            running: visible
            Material.accent: Theme.accent
            Accessible.role: Accessible.Indicator
            Accessible.name: "Loading"
        }

        // Error view.
        Column {
            objectName: "errorView"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 520)
            spacing: 20
            visible: !view.screen.isLoading && view.screen.hasError
            Text {
                textFormat: Text.PlainText
                objectName: "errorText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: view.screen.errorMessage
                color: Theme.error
                font.pixelSize: 16
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            PageButton {
                objectName: "retryButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 140
                text: "Retry"
                fill: Theme.accent
                onClicked: view.screen.refresh()
            }
        }

        // Details view.
        Flickable {
            id: details
            objectName: "detailsView"
            anchors.fill: parent
            visible: !view.screen.isLoading && !view.screen.hasError
            contentHeight: detailsColumn.height + 48
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: detailsColumn
                x: (details.width - width) / 2
                y: 24
                width: Math.min(details.width - 32, 640)
                spacing: 24
                AccountDetailCard {
                    objectName: "detailCard"
                    width: parent.width
                    title: "Account Details"
                    items: [{ label: "Username", value: view.screen.username },
                            { label: "Status", value: view.screen.status },
                            { label: "Expiration Date", value: view.screen.expirationDate }]
                }
                PageButton {
                    id: logoutButton
                    objectName: "logoutButton"
                    width: parent.width
                    text: "Logout"
                    fill: "#DC2626"
                    onClicked: view.screen.logoutPressed()
                }
            }
        }
    }

    AccountLogoutDialog {
        screen: view.screen
        returnFocusTo: logoutButton
    }

    // An icon button of the top bar.
    component BarButton: ToolButton {
        id: barButton
        property string iconName
        property string accessibleName
        implicitWidth: 48
        implicitHeight: 48
        contentItem: Icon { name: barButton.iconName; size: 24 }
        background: Rectangle {
            radius: width / 2
            color: barButton.down ? Qt.rgba(1, 1, 1, 0.16) : barButton.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            border.width: 2
            border.color: barButton.visualFocus ? Theme.accent : "transparent"
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        ToolTip.visible: hovered
        ToolTip.text: accessibleName
        Accessible.role: Accessible.Button
        Accessible.name: accessibleName
        Accessible.onPressAction: clicked()
    }

    // A filled button of the page body.
    component PageButton: Button {
        id: pageButton
        property color fill
        implicitHeight: 52
        font.pixelSize: 16
        font.bold: true
        contentItem: Text {
            textFormat: Text.PlainText
            text: pageButton.text
            font: pageButton.font
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 12
            color: pageButton.down ? Qt.darker(pageButton.fill, 1.25)
                                   : pageButton.hovered ? Qt.lighter(pageButton.fill, 1.1) : pageButton.fill
            border.width: 2
            border.color: pageButton.visualFocus ? "white" : "transparent"
        }
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
    }
}
