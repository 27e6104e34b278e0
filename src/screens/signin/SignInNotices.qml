import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vantora

// The version check's notices, opened and closed by the screen's state.
Item {
    id: notices
    required property var screen

    NoticeDialog {
        id: updateNotice
        objectName: "updateNotice"
        visible: notices.screen.updateNoticeOpen
        closePolicy: Popup.NoAutoClose
        icon: "system_update"
        title: "Update Required"

        NoticeText { text: "A new version of Vantora is available." }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            Text {
                textFormat: Text.PlainText
                text: "Current: " + notices.screen.appVersion
                color: Theme.textSecondary
                font.pixelSize: 15
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Icon { name: "arrow_forward"; size: 18; color: Theme.textSecondary }
            Text {
                textFormat: Text.PlainText
                text: "Latest: " + notices.screen.latestVersion
                color: Theme.accent
                font.pixelSize: 15
                font.bold: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        NoticeText { text: "Please update to the latest version to continue using the app." }

        buttons: [
            NoticeButton { text: "EXIT APP"; onClicked: notices.screen.exitApp() },
            NoticeButton { text: "UPDATE"; iconName: "download"; primary: true; onClicked: notices.screen.updatePressed() }
        ]
    }

    NoticeDialog {
        id: downloadNotice
        objectName: "downloadNotice"
        visible: notices.screen.downloadNoticeOpen
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onClosed: if (notices.screen.downloadNoticeOpen) notices.screen.closeDownloadNotice()
        dismiss: () => notices.screen.closeDownloadNotice()
        icon: "download"
        title: "Download Update"

        NoticeText { text: "Copy the download link below to update your app:" }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: linkRow.implicitHeight + 24
            radius: 12
            color: Theme.glass
            border.color: Theme.glassBorder
            RowLayout {
                id: linkRow
                anchors.fill: parent
                anchors.margins: 12
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: notices.screen.downloadLink
                    color: "#93C5FD"
                    font.pixelSize: 14
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                ToolButton {
                    objectName: "copyLinkButton"
                    contentItem: Icon { name: "content_copy"; size: 20 }
                    background: Item {}
                    onClicked: notices.screen.copyDownloadLink()
                    Accessible.role: Accessible.Button
                    Accessible.name: "Copy link"
                    Accessible.onPressAction: clicked()
                }
            }
        }
        buttons: [
            NoticeButton { text: "CLOSE"; onClicked: notices.screen.closeDownloadNotice() },
            NoticeButton { text: "EXIT APP"; primary: true; onClicked: notices.screen.exitApp() }
        ]
    }

    NoticeDialog {
        id: technicalNotice
        objectName: "technicalIssuesNotice"
        visible: notices.screen.technicalIssuesNoticeOpen
        closePolicy: Popup.NoAutoClose
        icon: "construction"
        iconColor: "#F59E0B"
        title: "Technical Issues"

        NoticeText { text: "We are facing some technical issues at the moment." }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: infoRow.implicitHeight + 24
            radius: 12
            color: Qt.rgba(0.23, 0.51, 0.96, 0.12)
            border.color: Qt.rgba(0.23, 0.51, 0.96, 0.4)
            RowLayout {
                id: infoRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                Icon { name: "info"; size: 20; color: "#60A5FA" }
                Text {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: "Our servers are currently under maintenance."
                    color: "#DBEAFE"
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
        NoticeText { text: "Please try again later. We apologize for any inconvenience." }
        buttons: [
            NoticeButton { text: "RETRY"; primary: true; onClicked: notices.screen.retryVersionCheck() },
            NoticeButton { text: "EXIT APP"; onClicked: notices.screen.exitApp() }
        ]
    }
}
