import QtQuick
import QtQuick.Controls
import Stellacast

// The detail page of a movie, episode or series: backdrop and poster, the action bar and the
// loaded details. Every rule lives in ContentDetailController.
FocusScope {
    id: screen
    property var entry: ({})
    property var entries: []
    property var series: ({})
    readonly property var colors: AppContainer.colors

    ContentDetailController {
        id: controller
        container: AppContainer
        entry: screen.entry
        entries: screen.entries
        series: screen.series
    }
    Component.onCompleted: controller.start()
    Component.onDestruction: controller.shown = false

    Rectangle {
        anchors.fill: parent
        color: screen.colors.background
    }

    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Item {
            id: column
            width: page.width
            height: info.y + info.height

            // Header: the backdrop fading into the page.
            Item {
                id: header
                width: parent.width
                height: 320
                Rectangle {
                    anchors.fill: parent
                    color: screen.colors.surface
                }
                Image {
                    id: backdrop
                    anchors.fill: parent
                    source: controller.backdrop
                    asynchronous: true
                    fillMode: Image.PreserveAspectCrop
                    sourceSize.width: 1280
                    clip: true
                    visible: status === Image.Ready
                }
                Rectangle {
                    anchors.fill: parent
                    gradient: Gradient {
                        GradientStop {
                            position: 0.55
                            color: "transparent"
                        }
                        GradientStop {
                            position: 1
                            color: screen.colors.background
                        }
                    }
                }
            }

            // The poster rests on the header's foot, left of the action bar.
            Rectangle {
                id: posterFrame
                x: 24
                y: header.height - 120
                width: 120
                height: 175
                radius: 10
                color: screen.colors.surface
                z: 2
                EntryImage {
                    anchors.fill: parent
                    source: controller.poster
                    decodeWidth: 240
                    fallbackIcon: "movie"
                    fillMode: Image.PreserveAspectCrop
                    radius: 10
                }
            }

            // Action bar.
            Rectangle {
                id: actionBar
                x: 160
                y: header.height
                width: parent.width - x - 24
                height: 64
                radius: 12
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop {
                        position: 0
                        color: screen.colors.accent
                    }
                    GradientStop {
                        position: 1
                        color: screen.colors.accentDeep
                    }
                }
                Row {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 12
                    TvFocusHighlight {
                        id: primaryAction
                        objectName: "primaryAction"
                        width: primaryRow.implicitWidth + 32
                        height: 44
                        radius: 6
                        focus: true
                        KeyNavigation.right: trailerButton.visible ? trailerButton : (favoriteButton.visible ? favoriteButton : null)
                        Rectangle {
                            anchors.fill: parent
                            radius: 6
                            color: Qt.rgba(0, 0, 0, 0.25)
                        }
                        Row {
                            id: primaryRow
                            anchors.centerIn: parent
                            spacing: 8
                            MaterialIcon {
                                name: controller.actionIcon
                                size: 24
                                color: "white"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: controller.actionLabel
                                color: "white"
                                font.pixelSize: 16
                                font.weight: Font.Bold
                            }
                        }
                        TapHandler {
                            onTapped: controller.runAction()
                        }
                        Keys.onReturnPressed: controller.runAction()
                        Keys.onEnterPressed: controller.runAction()
                    }
                    TvFocusHighlight {
                        id: trailerButton
                        visible: controller.hasTrailer
                        width: trailerRow.implicitWidth + 28
                        height: 44
                        radius: 6
                        KeyNavigation.left: primaryAction
                        KeyNavigation.right: favoriteButton.visible ? favoriteButton : null
                        Rectangle {
                            anchors.fill: parent
                            radius: 6
                            color: Qt.rgba(0, 0, 0, 0.15)
                            border.width: 1
                            border.color: Qt.rgba(1, 1, 1, 0.5)
                        }
                        Row {
                            id: trailerRow
                            anchors.centerIn: parent
                            spacing: 8
                            MaterialIcon {
                                name: "movie"
                                size: 22
                                color: "white"
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Trailer"
                                color: "white"
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                            }
                        }
                        TapHandler {
                            onTapped: controller.openTrailer()
                        }
                        Keys.onReturnPressed: controller.openTrailer()
                        Keys.onEnterPressed: controller.openTrailer()
                    }
                }
                TvFocusHighlight {
                    id: favoriteButton
                    visible: controller.hasFavoriteKey
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: 44
                    height: 44
                    circle: true
                    KeyNavigation.left: trailerButton.visible ? trailerButton : primaryAction
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: controller.favorite ? "star" : "star_border"
                        size: 28
                        color: "white"
                    }
                    TapHandler {
                        onTapped: controller.toggleFavorite()
                    }
                    Keys.onReturnPressed: controller.toggleFavorite()
                    Keys.onEnterPressed: controller.toggleFavorite()
                }
            }

            // Information.
            Column {
                id: info
                x: 24
                y: Math.max(actionBar.y + actionBar.height, posterFrame.y + posterFrame.height) + 20
                width: parent.width - 48
                spacing: 12

                Text {
                    width: parent.width
                    text: controller.title
                    color: screen.colors.textPrimary
                    font.pixelSize: 30
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
                Row {
                    spacing: 16
                    visible: controller.year !== "" || controller.genre !== ""
                    Text {
                        visible: controller.year !== ""
                        text: controller.year
                        color: screen.colors.textSecondary
                        font.pixelSize: 15
                    }
                    Text {
                        visible: controller.genre !== ""
                        text: controller.genre
                        color: screen.colors.textSecondary
                        font.pixelSize: 15
                    }
                }
                Row {
                    spacing: 4
                    visible: controller.hasRating || controller.duration !== ""
                    Repeater {
                        model: controller.hasRating ? 5 : 0
                        MaterialIcon {
                            required property int index
                            name: index < controller.filledStars ? "star" : "star_border"
                            size: 20
                            color: screen.colors.warning
                        }
                    }
                    Text {
                        visible: controller.hasRating
                        leftPadding: 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: controller.ratingText
                        color: screen.colors.textPrimary
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    Text {
                        visible: controller.duration !== ""
                        leftPadding: controller.hasRating ? 18 : 0
                        anchors.verticalCenter: parent.verticalCenter
                        text: controller.duration
                        color: screen.colors.textSecondary
                        font.pixelSize: 15
                    }
                }
                Text {
                    visible: controller.dateAdded !== ""
                    text: "Date Added: " + controller.dateAdded
                    color: screen.colors.textSecondary
                    font.pixelSize: 14
                }
                AccentSpinner {
                    visible: controller.loading
                    width: 24
                    height: 24
                }
                Text {
                    visible: !controller.loading
                    width: parent.width
                    text: controller.plot
                    wrapMode: Text.Wrap
                    color: screen.colors.textPrimary
                    font.pixelSize: 15
                    lineHeight: 1.3
                }
                Text {
                    visible: controller.cast.length > 0
                    topPadding: 8
                    text: "Cast"
                    color: screen.colors.textPrimary
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
                ListView {
                    visible: controller.cast.length > 0
                    width: parent.width
                    height: 82
                    orientation: ListView.Horizontal
                    spacing: 14
                    interactive: contentWidth > width
                    model: controller.cast
                    delegate: Column {
                        required property var modelData
                        width: 64
                        spacing: 4
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 48
                            height: 48
                            radius: 24
                            color: screen.colors.surfaceRaised
                            Text {
                                anchors.centerIn: parent
                                text: modelData.initials
                                color: screen.colors.accent
                                font.pixelSize: 16
                                font.weight: Font.Bold
                            }
                        }
                        Text {
                            width: parent.width
                            text: modelData.name
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: screen.colors.textSecondary
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }
    }

    TvFocusHighlight {
        id: backButton
        x: 16
        y: 16
        width: 48
        height: 48
        circle: true
        KeyNavigation.down: primaryAction
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.45)
        }
        ToolButton {
            anchors.fill: parent
            focus: true
            contentItem: MaterialIcon {
                name: "arrow_back"
                size: 24
                color: "white"
            }
            onClicked: AppContainer.back()
            Keys.onReturnPressed: clicked()
        }
    }

    // Down and up scroll the information when the action bar holds the focus.
    Keys.onDownPressed: page.contentY = Math.min(Math.max(0, page.contentHeight - page.height), page.contentY + 120)
    Keys.onUpPressed: {
        if (page.contentY > 0)
            page.contentY = Math.max(0, page.contentY - 120);
        else if (!backButton.activeFocus)
            backButton.forceActiveFocus();
    }
}
