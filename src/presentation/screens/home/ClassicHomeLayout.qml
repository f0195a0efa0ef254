import QtQuick
import QtQuick.Layouts
import Stellacast

// The classic home layout: the logo and title, the tile grid and the status bar.
FocusScope {
    id: layout
    required property MainMenuController controller
    required property DeviceInfo device
    readonly property real windowHeight: Window.height > 0 ? Window.height : height
    // What sizes the frame around the grid (margins, title, status bar) comes from the window
    // height alone; the tiles' sizes come from the space the frame leaves. Kept apart, so the
    // frame never waits on the grid it sizes.
    readonly property var frame: controller.classicMetrics(windowHeight, 0, 0)
    readonly property var m: controller.classicMetrics(windowHeight, gridArea.width, gridArea.height)
    readonly property real statusWidth: controller.classicMetrics(windowHeight, gridArea.width, 0).gridWidth
    readonly property var colors: AppContainer.colors
    readonly property color tileFill: Qt.alpha(colors.accent, 0.85)
    readonly property color tileFillEnd: colors.accentDeep

    HomeClock {
        id: clock
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: layout.frame.margin
        spacing: layout.frame.compact ? 6 : 12

        Column {
            Layout.alignment: Qt.AlignHCenter
            spacing: layout.frame.compact ? 2 : 6
            AppLogo {
                anchors.horizontalCenter: parent.horizontalCenter
                width: layout.frame.logoSize
                height: layout.frame.logoSize
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "TESSALY PLAYER"
                color: layout.colors.accent
                font.pixelSize: layout.frame.titleSize
                font.weight: Font.Bold
                font.letterSpacing: layout.frame.compact ? 2 : 4
            }
        }

        Item {
            id: gridArea
            Layout.fillWidth: true
            Layout.fillHeight: true

            Row {
                id: grid
                anchors.centerIn: parent
                spacing: layout.m.gap

                MenuTile {
                    id: liveTile
                    objectName: "home_live"
                    width: layout.m.liveWidth
                    height: layout.m.fullHeight
                    focus: true
                    icon: "live_tv"
                    label: "Live"
                    iconSize: layout.m.liveIconSize
                    labelSize: layout.m.liveLabelSize
                    fill: layout.tileFill
                    fillEnd: layout.tileFillEnd
                    textColor: "white"
                    KeyNavigation.right: moviesTile
                    onActivated: layout.controller.activate("live")
                }
                Column {
                    spacing: layout.m.gap
                    MenuTile {
                        id: moviesTile
                        objectName: "home_movie"
                        width: layout.m.columnWidth
                        height: layout.m.halfHeight
                        icon: "movie"
                        label: "Movies"
                        iconSize: layout.m.tileIconSize
                        labelSize: layout.m.tileLabelSize
                        KeyNavigation.left: liveTile
                        KeyNavigation.right: seriesTile
                        KeyNavigation.down: sportsTile
                        onActivated: layout.controller.activate("movie")
                    }
                    MenuTile {
                        id: sportsTile
                        objectName: "home_sports"
                        width: layout.m.columnWidth
                        height: layout.m.halfHeight
                        icon: "sports_soccer"
                        label: "Sports"
                        iconSize: layout.m.tileIconSize
                        labelSize: layout.m.tileLabelSize
                        KeyNavigation.left: liveTile
                        KeyNavigation.right: playlistTile
                        KeyNavigation.up: moviesTile
                        onActivated: layout.controller.activate("sports")
                    }
                }
                Column {
                    spacing: layout.m.gap
                    MenuTile {
                        id: seriesTile
                        objectName: "home_series"
                        width: layout.m.columnWidth
                        height: layout.m.halfHeight
                        icon: "video_library"
                        label: "Series"
                        iconSize: layout.m.tileIconSize
                        labelSize: layout.m.tileLabelSize
                        KeyNavigation.left: moviesTile
                        KeyNavigation.right: settingsRow
                        KeyNavigation.down: playlistTile
                        onActivated: layout.controller.activate("series")
                    }
                    MenuTile {
                        id: playlistTile
                        objectName: "home_playlists"
                        width: layout.m.columnWidth
                        height: layout.m.halfHeight
                        icon: "playlist_play"
                        label: "Playlist"
                        iconSize: layout.m.tileIconSize
                        labelSize: layout.m.tileLabelSize
                        KeyNavigation.left: sportsTile
                        KeyNavigation.right: exitRow
                        KeyNavigation.up: seriesTile
                        onActivated: layout.controller.activate("playlists")
                    }
                }
                Column {
                    spacing: layout.m.gap
                    MenuTile {
                        id: settingsRow
                        objectName: "home_settings"
                        width: layout.m.columnWidth
                        height: layout.m.rowUnit
                        horizontal: true
                        icon: "settings"
                        label: "Settings"
                        iconSize: layout.m.listIconSize
                        labelSize: layout.m.listLabelSize
                        KeyNavigation.left: seriesTile
                        KeyNavigation.down: reloadRow
                        onActivated: layout.controller.activate("settings")
                    }
                    MenuTile {
                        id: reloadRow
                        objectName: "home_reload"
                        width: layout.m.columnWidth
                        height: layout.m.rowUnit
                        horizontal: true
                        icon: "refresh"
                        label: "Reload"
                        iconSize: layout.m.listIconSize
                        labelSize: layout.m.listLabelSize
                        KeyNavigation.left: seriesTile
                        KeyNavigation.up: settingsRow
                        KeyNavigation.down: exitRow
                        onActivated: layout.controller.activate("reload")
                    }
                    MenuTile {
                        id: exitRow
                        objectName: "home_exit"
                        width: layout.m.columnWidth
                        height: layout.m.rowUnit
                        horizontal: true
                        icon: "logout"
                        label: "Exit"
                        iconSize: layout.m.listIconSize
                        labelSize: layout.m.listLabelSize
                        KeyNavigation.left: playlistTile
                        KeyNavigation.up: reloadRow
                        onActivated: layout.controller.activate("exit")
                    }
                }
            }
        }

        // The status bar: the device box takes the free width, the clock sits on the right.
        RowLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: Math.max(layout.statusWidth, 0)
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: deviceBox.implicitHeight
                HomeDeviceBox {
                    id: deviceBox
                    device: layout.device
                    width: Math.min(implicitWidth, parent.width)
                    height: parent.height
                    scale_: layout.frame.compact ? 0.85 : 1
                }
            }
            HomeClockCard {
                objectName: "home_clock"
                Layout.preferredWidth: implicitWidth
                Layout.preferredHeight: implicitHeight
                dateLine: clock.dateLine
                timeLine: clock.timeLine
                extraLine: layout.controller.expiryLine
                scale_: layout.frame.compact ? 0.8 : 1
            }
        }
    }

    Text {
        objectName: "home_version"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 8
        anchors.bottomMargin: 4
        text: layout.controller.versionText
        color: layout.colors.textSecondary
        font.pixelSize: 11
    }
}
