import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Vantora

// The movie details panel under the movie player, bound to a MovieDetailsSection: a header card, then
// the loading state, "no information", or the details with overview and cast. Fills the space given.
Item {
    id: view
    required property MovieDetailsSection section

    readonly property var details: section.movieDetails
    readonly property bool hasDetails: details !== undefined && details !== null

    Rectangle {
        id: header
        objectName: "movieDetailsHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 60
        radius: 16
        color: Theme.glass
        border.color: Theme.glassBorder
        Accessible.role: Accessible.Grouping
        Accessible.name: "MOVIE DETAILS"

        Column {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Text {
                textFormat: Text.PlainText
                text: "MOVIE DETAILS"
                color: Theme.textPrimary
                font.pixelSize: 16
                font.bold: true
                font.letterSpacing: 2
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Rectangle {
                width: 44
                height: 3
                radius: 1.5
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.accent }
                    GradientStop { position: 1; color: Theme.accentEnd }
                }
            }
        }

        Rectangle {
            objectName: "ratingPill"
            visible: view.hasDetails
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: ratingRow.implicitWidth + 24
            height: 32
            radius: 16
            color: Qt.rgba(1, 0.76, 0.03, 0.15)
            border.color: Qt.rgba(1, 0.76, 0.03, 0.5)
            Accessible.role: Accessible.StaticText
            Accessible.name: "Rating " + view.section.ratingText

            Row {
                id: ratingRow
                anchors.centerIn: parent
                spacing: 6
                Icon { name: "star"; size: 18; color: "#FFC107"; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    textFormat: Text.PlainText
                    objectName: "ratingText"
                    text: view.section.ratingText
                    color: Theme.textPrimary
                    font.pixelSize: 14
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.ignored: true
                }
            }
        }
    }

    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom

        Column {
            objectName: "movieDetailsLoading"
            anchors.centerIn: parent
            visible: view.section.isLoadingMovieDetails
            spacing: 16
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: parent.visible
                Material.accent: Theme.accent
                Accessible.role: Accessible.Indicator
                Accessible.name: "Loading movie details"
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Loading movie details..."
                color: Theme.textSecondary
                font.pixelSize: 15
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Rectangle {
            objectName: "movieDetailsUnavailable"
            anchors.centerIn: parent
            visible: !view.section.isLoadingMovieDetails && !view.hasDetails
            width: Math.min(parent.width, unavailable.implicitWidth + 64)
            height: unavailable.implicitHeight + 48
            radius: 16
            color: Theme.glass
            border.color: Theme.glassBorder
            Accessible.role: Accessible.Grouping
            Accessible.name: "No Movie Information Available"

            Column {
                id: unavailable
                anchors.centerIn: parent
                spacing: 12
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "movie"
                    size: 48
                    color: Theme.textSecondary
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "No Movie Information Available"
                    color: Theme.textPrimary
                    font.pixelSize: 16
                    font.weight: Font.Medium
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Flickable {
            id: scroller
            objectName: "movieDetailsContent"
            anchors.fill: parent
            visible: !view.section.isLoadingMovieDetails && view.hasDetails
            contentWidth: width
            contentHeight: content.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { Accessible.name: "Scroll movie details" }

            Column {
                id: content
                width: scroller.width
                spacing: 16

                Rectangle {
                    objectName: "movieTitleCard"
                    width: parent.width
                    height: titleColumn.implicitHeight + 40
                    radius: 16
                    color: Theme.glass
                    border.color: Theme.glassBorder
                    Accessible.role: Accessible.Grouping
                    Accessible.name: titleText.text

                    Column {
                        id: titleColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 20
                        spacing: 14
                        Text {
                            textFormat: Text.PlainText
                            id: titleText
                            objectName: "movieTitle"
                            width: parent.width
                            text: view.hasDetails ? view.details.title : ""
                            color: Theme.textPrimary
                            font.pixelSize: 28
                            font.bold: true
                            wrapMode: Text.Wrap
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        Flow {
                            width: parent.width
                            spacing: 10
                            MovieDetailsInfoChip {
                                objectName: "releaseChip"
                                icon: "calendar_today"
                                label: "Release year"
                                text: view.section.releaseYear
                            }
                            MovieDetailsInfoChip {
                                objectName: "runtimeChip"
                                icon: "schedule"
                                label: "Runtime"
                                text: view.hasDetails ? view.details.formattedRuntime : ""
                            }
                            MovieDetailsInfoChip {
                                objectName: "genresChip"
                                icon: "category"
                                label: "Genres"
                                text: view.hasDetails ? view.details.formattedGenres : ""
                            }
                        }
                    }
                }

                MovieDetailsSectionCard {
                    objectName: "overviewCard"
                    width: parent.width
                    title: "Overview"
                    icon: "description"
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: view.hasDetails ? view.details.overview : ""
                        color: "#D1D5DB"
                        font.pixelSize: 15
                        lineHeight: 1.35
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                MovieDetailsSectionCard {
                    objectName: "castCard"
                    width: parent.width
                    title: "Cast"
                    icon: "people"

                    ListView {
                        objectName: "castList"
                        visible: view.section.cast.length > 0
                        width: parent.width
                        height: visible ? 160 : 0
                        orientation: ListView.Horizontal
                        spacing: 16
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: view.section.cast
                        Accessible.role: Accessible.List
                        Accessible.name: "Cast"
                        ScrollBar.horizontal: ScrollBar {
                            policy: ScrollBar.AsNeeded
                            Accessible.name: "Scroll cast"
                        }
                        delegate: MovieDetailsModernCastCard {
                            required property var modelData
                            name: modelData.name
                            character: modelData.character
                            photoUrl: modelData.profileUrl
                        }
                    }
                    Row {
                        objectName: "noCast"
                        visible: view.section.cast.length === 0
                        spacing: 10
                        Icon {
                            name: "person_off"
                            size: 22
                            color: Theme.textSecondary
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: "No cast information available"
                            color: Theme.textSecondary
                            font.pixelSize: 14
                            anchors.verticalCenter: parent.verticalCenter
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
            }
        }
    }
}
