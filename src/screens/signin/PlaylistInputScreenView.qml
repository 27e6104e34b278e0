import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Vantora

// The sign-in screen: the full-screen loading card during an automatic sign-in, otherwise the form,
// which fades and slides in once the version check has let the user sign in.
Item {
    id: view
    required property var screen

    // Background: a dark diagonal gradient, top left to bottom right. Drawn as a rectangle with a
    // vertical gradient turned onto the diagonal and large enough to cover the view: its colours are
    // interpolated between the corners (no gradient texture or path to fill each frame).
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            readonly property real diagonal: Math.sqrt(view.width * view.width + view.height * view.height)
            anchors.centerIn: parent
            // Across the diagonal the view spans the whole diagonal; across it, twice w*h/diagonal.
            height: diagonal
            width: diagonal > 0 ? 2 * view.width * view.height / diagonal : 0
            rotation: -Math.atan2(view.width, view.height) * 180 / Math.PI
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.signInTop }
                GradientStop { position: 0.55; color: "#111827" }
                GradientStop { position: 1; color: Theme.signInBottom }
            }
        }
    }

    readonly property bool noticeOpen: screen.updateNoticeOpen || screen.downloadNoticeOpen
                                       || screen.technicalIssuesNoticeOpen

    // Enter in a field signs in exactly as the button does, and only while the button is offered.
    function signInFromField() {
        if (startButton.visible && startButton.enabled)
            startButton.clicked()
    }

    StreamingLoadingIndicator {
        id: loadingCard
        anchors.centerIn: parent
        visible: view.screen.autoSignInPending && view.screen.isLoading
    }

    // A stalled load offers a way back to the form.
    Button {
        id: cancelButton
        objectName: "cancelLoadingButton"
        anchors { top: loadingCard.bottom; topMargin: 24; horizontalCenter: parent.horizontalCenter }
        visible: loadingCard.visible && view.screen.cancelOffered
        focus: visible
        text: "Cancel"
        flat: true
        font.pixelSize: 16
        horizontalPadding: 28
        onClicked: view.screen.cancelLoading()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        // It takes the focus when it appears, so Enter cancels: the ring shows where Enter goes.
        FocusRing {
            objectName: "cancelFocusRing"
            visible: cancelButton.activeFocus
        }
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: clicked()
    }

    // _animationController (1000 ms, started once by the screen) drives _fadeAnimation (opacity,
    // ease-in-out) and _slideAnimation (from 0.3 of the form's height below its place, ease-out cubic).
    property real fade: 0
    property real slide: 0
    ParallelAnimation {
        id: entranceAnimation
        NumberAnimation { target: view; property: "fade"; from: 0; to: 1; duration: 1000; easing.type: Easing.InOutCubic }
        NumberAnimation { target: view; property: "slide"; from: 0; to: 1; duration: 1000; easing.type: Easing.OutCubic }
    }
    function startEntrance() {
        if (screen.entranceStarted && !entranceAnimation.running && fade === 0)
            entranceAnimation.start()
    }
    Connections {
        target: view.screen
        function onEntranceChanged() { view.startEntrance() }
    }
    Component.onCompleted: startEntrance()

    Item {
        id: formArea
        anchors.fill: parent
        visible: !(view.screen.autoSignInPending && view.screen.isLoading)

        Row {
            id: form
            anchors.centerIn: parent
            spacing: 40
            opacity: view.fade
            transform: Translate { y: form.height * 0.3 * (1 - view.slide) }
            // Not there until it has entered, nor under a notice: no focus, nothing for screen readers.
            visible: opacity > 0 && !view.noticeOpen

            // Left column: the brand and the privacy note.
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(360, Math.max(260, view.width * 0.3))
                spacing: 20

                Rectangle {
                    width: parent.width
                    height: brand.implicitHeight + 48
                    radius: 22
                    color: Theme.glass
                    border.color: Theme.glassBorder
                    Column {
                        id: brand
                        anchors.centerIn: parent
                        spacing: 14
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 14
                            Image {
                                source: "qrc:/qt/qml/Vantora/assets/iptv.png"
                                width: 40; height: 40
                                sourceSize: Qt.size(80, 80)
                                fillMode: Image.PreserveAspectFit
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.role: Accessible.Graphic
                                Accessible.name: "Vantora logo"
                            }
                            Text {
                                textFormat: Text.PlainText
                                text: "VANTORA"
                                color: "white"
                                font.pixelSize: 34
                                font.bold: true
                                font.letterSpacing: 6
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "PREMIUM IPTV STREAMING"
                            color: Theme.accent
                            font.pixelSize: 13
                            font.letterSpacing: 3
                            font.weight: Font.DemiBold
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }

                Rectangle {
                    width: parent.width
                    height: secure.implicitHeight + 36
                    radius: 18
                    color: Theme.glass
                    border.color: Theme.glassBorder
                    Column {
                        id: secure
                        anchors.centerIn: parent
                        width: parent.width - 36
                        spacing: 8
                        Row {
                            anchors.horizontalCenter: parent.horizontalCenter
                            spacing: 8
                            Icon { name: "shield"; size: 22; color: "#34D399" }
                            Text {
                                textFormat: Text.PlainText
                                text: "Secure & Private"
                                color: "white"
                                font.pixelSize: 16
                                font.bold: true
                                anchors.verticalCenter: parent.verticalCenter
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: "Your credentials are encrypted and stored locally."
                            color: Theme.textSecondary
                            font.pixelSize: 13
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
            }

            // Right column: the form, at most 450 wide.
            Column {
                id: fields
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(450, Math.max(300, view.width - 360 - 40 - 96))
                spacing: 20

                Column {
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        text: "Welcome Back"
                        color: "white"
                        font.pixelSize: 34
                        font.bold: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: fields.width
                        wrapMode: Text.Wrap
                        text: "Enter your credentials to access thousands of channels"
                        color: Theme.textSecondary
                        font.pixelSize: 15
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                GlassyTextField {
                    id: usernameField
                    objectName: "usernameField"
                    width: parent.width
                    label: "Username"
                    icon: "person"
                    text: view.screen.username
                    // The cursor waits here whenever the form can be seen, and never while it is hidden
                    // (keys typed during the version check or under a notice must not land in it).
                    input.focus: form.visible
                    input.onTextEdited: view.screen.username = input.text
                    onAccepted: view.signInFromField()
                }

                GlassyTextField {
                    id: passwordField
                    objectName: "passwordField"
                    width: parent.width
                    label: "Password"
                    icon: "lock"
                    obscureText: view.screen.obscurePassword
                    text: view.screen.password
                    input.onTextEdited: view.screen.password = input.text
                    onAccepted: view.signInFromField()

                    ToolButton {
                        objectName: "eyeButton"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 44; height: 44
                        contentItem: Icon {
                            name: view.screen.obscurePassword ? "visibility" : "visibility_off"
                            size: 22
                            color: Theme.textSecondary
                        }
                        background: Rectangle {
                            radius: 10
                            color: "transparent"
                            border.width: parent.visualFocus ? 2 : 0
                            border.color: Theme.accent
                        }
                        onClicked: view.screen.toggleObscurePassword()
                        Accessible.role: Accessible.Button
                        Accessible.name: view.screen.obscurePassword ? "Show password" : "Hide password"
                        Accessible.onPressAction: clicked()
                    }
                }

                // The button area: the button, or a grey box with a small spinner while loading.
                Item {
                    width: parent.width
                    height: 60

                    Button {
                        id: startButton
                        objectName: "startStreamingButton"
                        anchors.fill: parent
                        visible: !view.screen.isLoading
                        text: "START STREAMING"
                        font.pixelSize: 16
                        font.bold: true
                        font.letterSpacing: 1.5
                        onClicked: view.screen.startStreaming()
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: clicked()
                        contentItem: Item {
                            Row {
                                anchors.centerIn: parent
                                spacing: 10
                                Icon { name: "play_arrow"; size: 26; anchors.verticalCenter: parent.verticalCenter }
                                Text {
                                    textFormat: Text.PlainText
                                    text: startButton.text
                                    font: startButton.font
                                    color: "white"
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                        background: Rectangle {
                            radius: 14
                            opacity: startButton.down ? 0.85 : 1
                            border.width: startButton.visualFocus ? 3 : 0
                            border.color: "white"
                            gradient: Gradient {
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: Theme.accent }
                                GradientStop { position: 1; color: Theme.accentEnd }
                            }
                        }
                    }

                    Rectangle {
                        anchors.fill: parent
                        visible: view.screen.isLoading
                        radius: 14
                        color: "#4B5563"
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 28; height: 28
                            running: parent.visible
                            Material.accent: "white"
                            Accessible.name: "Signing in"
                        }
                    }
                }

                ErrorMessage {
                    width: parent.width
                    message: view.screen.errorMessage
                }
            }
        }
    }

    SignInNotices {
        screen: view.screen
    }
}
