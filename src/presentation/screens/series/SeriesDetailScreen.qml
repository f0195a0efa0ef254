import QtQuick
import QtQuick.Controls
import Stellacast

// The seasons of one series on the left, the chosen season's episodes on the right. Every rule
// lives in SeriesDetailController.
FocusScope {
    id: screen
    property var series: ({})
    readonly property var colors: AppContainer.colors

    SeriesDetailController {
        id: controller
        container: AppContainer
        series: screen.series
    }
    Component.onCompleted: controller.start()
    Component.onDestruction: controller.shown = false
    // Back from the player: the progress bars follow what was watched.
    StackView.onActivated: controller.refreshProgress()

    // Where the keys go once the content is in: the episodes, else Retry, else the seasons.
    Connections {
        target: controller
        function onContentChanged() {
            if (controller.loading || !screen.activeFocus)
                return;
            if (controller.episodes.count > 0)
                episodeList.forceActiveFocus();
            else if (controller.canRetry)
                retryFrame.forceActiveFocus();
            else if (controller.seasons.length > 0)
                seasonList.forceActiveFocus();
            else
                backButton.forceActiveFocus();
        }
    }

    Rectangle {
        anchors.fill: parent
        color: screen.colors.background
    }

    // The season column.
    Item {
        id: seasonColumn
        width: 200
        height: parent.height

        TvFocusHighlight {
            id: backButton
            x: 12
            y: 12
            width: 48
            height: 48
            circle: true
            KeyNavigation.down: seasonList
            KeyNavigation.right: episodeList
            ToolButton {
                anchors.fill: parent
                focus: true
                contentItem: MaterialIcon {
                    name: "arrow_back"
                    size: 24
                }
                onClicked: AppContainer.back()
                Keys.onReturnPressed: clicked()
            }
        }
        Rectangle {
            id: seasonDivider
            y: 72
            x: 12
            width: parent.width - 24
            height: 1
            color: screen.colors.border
        }
        ListView {
            id: seasonList
            anchors.top: seasonDivider.bottom
            anchors.topMargin: 8
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: controller.seasons
            currentIndex: controller.selectedSeasonRow
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 0
            delegate: TvFocusHighlight {
                id: seasonRow
                required property var modelData
                required property int index
                readonly property bool selected: modelData.season === controller.selectedSeason
                width: seasonList.width - 16
                x: 8
                height: 44
                radius: 8
                focus: ListView.isCurrentItem
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2
                    radius: 8
                    color: seasonRow.selected ? Qt.alpha(screen.colors.accent, 0.16) : "transparent"
                }
                Text {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 20
                    text: seasonRow.modelData.label
                    elide: Text.ElideRight
                    color: seasonRow.selected ? screen.colors.accent : screen.colors.textPrimary
                    font.pixelSize: 15
                    font.weight: seasonRow.selected ? Font.Black : Font.Normal
                }
                TapHandler {
                    onTapped: {
                        seasonList.currentIndex = seasonRow.index;
                        controller.chooseSeason(seasonRow.modelData.season);
                    }
                }
                Keys.onReturnPressed: controller.chooseSeason(modelData.season)
                Keys.onEnterPressed: controller.chooseSeason(modelData.season)
            }
            Keys.onUpPressed: event => {
                if (currentIndex > 0)
                    decrementCurrentIndex();
                else
                    backButton.forceActiveFocus();
            }
            Keys.onRightPressed: episodeList.forceActiveFocus()
        }
    }
    Rectangle {
        id: verticalDivider
        x: seasonColumn.width
        width: 1
        height: parent.height
        color: screen.colors.border
    }

    // The episodes.
    Item {
        anchors.left: verticalDivider.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Text {
            id: title
            x: 24
            y: 14
            width: parent.width - 48
            height: 44
            verticalAlignment: Text.AlignVCenter
            text: controller.title
            elide: Text.ElideRight
            maximumLineCount: 1
            color: screen.colors.textPrimary
            font.pixelSize: 26
            font.weight: Font.Bold
        }
        Rectangle {
            id: titleDivider
            x: 24
            y: 72
            width: parent.width - 48
            height: 1
            color: screen.colors.border
        }
        AccentSpinner {
            anchors.centerIn: parent
            width: 36
            height: 36
            visible: controller.loading
        }
        Column {
            anchors.centerIn: parent
            width: parent.width - 96
            spacing: 14
            visible: !controller.loading && controller.episodes.count === 0
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: controller.error !== "" ? controller.error : "No episodes"
                color: screen.colors.textSecondary
                font.pixelSize: 16
            }
            TvFocusHighlight {
                id: retryFrame
                anchors.horizontalCenter: parent.horizontalCenter
                visible: controller.canRetry
                width: 110
                height: 50
                radius: 8
                KeyNavigation.left: backButton
                OutlinedButton {
                    anchors.fill: parent
                    focus: true
                    text: "Retry"
                    onClicked: controller.retry()
                    Keys.onReturnPressed: clicked()
                }
            }
        }
        ListView {
            id: episodeList
            anchors.top: titleDivider.bottom
            anchors.topMargin: 12
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            visible: !controller.loading && count > 0
            focus: true
            clip: true
            spacing: 10
            model: controller.episodes
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 0
            ScrollBar.vertical: ScrollBar {}
            onCountChanged: if (currentIndex >= count) currentIndex = 0
            delegate: TvFocusHighlight {
                id: tile
                required property int index
                required property string name
                required property string logoUrl
                required property real progress
                width: episodeList.width - 16
                x: 8
                height: 90
                radius: 8
                scale: activeFocus ? 1.02 : 1.0
                focus: ListView.isCurrentItem
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: tile.activeFocus ? screen.colors.surfaceRaised : screen.colors.surface
                }
                Item {
                    id: thumb
                    width: 140
                    height: 90
                    EntryImage {
                        anchors.fill: parent
                        source: tile.logoUrl
                        decodeWidth: 200
                        fallbackIcon: "play_circle"
                        fillMode: Image.PreserveAspectCrop
                        radius: 8
                    }
                    Rectangle {
                        x: 6
                        y: 6
                        width: Math.max(24, badge.implicitWidth + 10)
                        height: 22
                        radius: 6
                        color: Qt.rgba(0, 0, 0, 0.7)
                        Text {
                            id: badge
                            anchors.centerIn: parent
                            text: tile.index + 1
                            color: "white"
                            font.pixelSize: 12
                            font.weight: Font.Bold
                        }
                    }
                    Rectangle {
                        visible: tile.progress >= 0
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 4
                        x: 6
                        width: parent.width - 12
                        height: 3
                        radius: 1.5
                        color: Qt.rgba(1, 1, 1, 0.3)
                        Rectangle {
                            width: parent.width * Math.max(0, Math.min(1, tile.progress))
                            height: parent.height
                            radius: 1.5
                            color: screen.colors.accent
                        }
                    }
                }
                Text {
                    anchors.left: thumb.right
                    anchors.leftMargin: 16
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: tile.name
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    color: screen.colors.textPrimary
                    font.pixelSize: 15
                }
                TapHandler {
                    onTapped: {
                        episodeList.currentIndex = tile.index;
                        episodeList.forceActiveFocus();
                        controller.playEpisode(tile.index);
                    }
                }
                Keys.onReturnPressed: controller.playEpisode(index)
                Keys.onEnterPressed: controller.playEpisode(index)
            }
            Keys.onLeftPressed: seasonList.forceActiveFocus()
            Keys.onUpPressed: event => {
                if (currentIndex > 0)
                    decrementCurrentIndex();
                else
                    backButton.forceActiveFocus();
            }
        }
    }
}
