import QtQuick
import QtQuick.Layouts
import Stellacast

// The dashboard home layout: a top bar with round buttons and the clock, three large tiles with
// their category counts, a side column and the device and expiry row. Every size follows the
// scale s of the space it gets.
FocusScope {
    id: layout
    required property MainMenuController controller
    required property DeviceInfo device
    readonly property real s: controller.dashboardScale(width, height)
    readonly property real ts: Math.max(s, 0.72)   // texts
    readonly property real tts: Math.max(s, 0.68)  // tile texts
    readonly property var colors: AppContainer.colors

    HomeClock {
        id: clock
    }
    Component.onCompleted: {
        controller.countsWanted = true;
        Qt.callLater(wireTiles);
    }
    Component.onDestruction: controller.countsWanted = false

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24 * layout.s
        spacing: 16 * layout.s

        // Top bar: logo and title, the three round buttons, the clock.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(topClock.implicitHeight, 64 * layout.s)
            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12 * layout.s
                AppLogo {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 48 * layout.s
                    height: 48 * layout.s
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "TESSALY PLAYER"
                    color: layout.colors.accent
                    font.pixelSize: Math.round(22 * layout.ts)
                    font.weight: Font.Bold
                    font.letterSpacing: 3 * layout.ts
                }
            }
            Row {
                anchors.centerIn: parent
                spacing: 18 * layout.s
                MenuTile {
                    id: reloadButton
                    objectName: "home_reload"
                    width: 56 * layout.s
                    height: width
                    circle: true
                    icon: "refresh"
                    iconSize: 26 * layout.s
                    KeyNavigation.right: playlistsButton
                    KeyNavigation.down: liveTile
                    onActivated: layout.controller.activate("reload")
                }
                MenuTile {
                    id: playlistsButton
                    objectName: "home_playlists_icon"
                    width: 56 * layout.s
                    height: width
                    circle: true
                    icon: "playlist_play"
                    iconSize: 26 * layout.s
                    KeyNavigation.left: reloadButton
                    KeyNavigation.right: settingsButton
                    KeyNavigation.down: movieTile
                    onActivated: layout.controller.activate("playlists")
                }
                MenuTile {
                    id: settingsButton
                    objectName: "home_settings"
                    width: 56 * layout.s
                    height: width
                    circle: true
                    icon: "settings"
                    iconSize: 26 * layout.s
                    KeyNavigation.left: playlistsButton
                    KeyNavigation.down: seriesTile
                    onActivated: layout.controller.activate("settings")
                }
            }
            HomeClockCard {
                id: topClock
                objectName: "home_clock"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: implicitWidth
                height: implicitHeight
                dateLine: clock.dateLine
                timeLine: clock.shortTimeLine
                scale_: layout.ts
            }
        }

        // The tiles and the side column, centred, at most 1400 x 820.
        Item {
            id: mainArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property real innerWidth: Math.max(0, Math.min(width - 2 * 128 * layout.s, 1400))
            readonly property real innerHeight: Math.min(height, 820)
            readonly property real gap: 16 * layout.s
            readonly property real sideWidth: 190 * layout.s
            readonly property real tileWidth: Math.max(0, (innerWidth - sideWidth - 3 * gap) / 3)

            Row {
                anchors.centerIn: parent
                spacing: mainArea.gap
                Repeater {
                    id: tiles
                    model: [{
                            "key": "live",
                            "label": "Live TV",
                            "icon": "live_tv"
                        }, {
                            "key": "movie",
                            "label": "Movies",
                            "icon": "movie"
                        }, {
                            "key": "series",
                            "label": "TV Series",
                            "icon": "video_library"
                        }]
                    MenuTile {
                        required property var modelData
                        required property int index
                        objectName: "home_" + modelData.key
                        focus: index === 0
                        width: mainArea.tileWidth
                        height: mainArea.innerHeight
                        radius: 18 * layout.s
                        icon: modelData.icon
                        label: modelData.label
                        detail: (index === 0 ? layout.controller.liveCount : index === 1
                                 ? layout.controller.movieCount : layout.controller.seriesCount)
                                + " Categories"
                        iconSize: 64 * layout.tts
                        labelSize: 24 * layout.tts
                        fill: Qt.alpha(layout.colors.accent, 0.95 - index * 0.2)
                        fillEnd: layout.colors.accentDeep
                        textColor: "white"
                        onActivated: layout.controller.activate(modelData.key)
                    }
                }
                Column {
                    spacing: mainArea.gap
                    Repeater {
                        id: side
                        model: [{
                                "key": "sports",
                                "label": "Sports",
                                "icon": "sports_soccer"
                            }, {
                                "key": "playlists",
                                "label": "Playlists",
                                "icon": "playlist_play"
                            }, {
                                "key": "exit",
                                "label": "Exit",
                                "icon": "logout"
                            }]
                        MenuTile {
                            required property var modelData
                            required property int index
                            objectName: "home_side_" + modelData.key
                            width: mainArea.sideWidth
                            height: (mainArea.innerHeight - 2 * mainArea.gap) / 3
                            horizontal: true
                            icon: modelData.icon
                            label: modelData.label
                            iconSize: 22 * layout.ts
                            labelSize: 16 * layout.ts
                            KeyNavigation.left: seriesTile
                            KeyNavigation.up: index > 0 ? side.itemAt(index - 1) : settingsButton
                            KeyNavigation.down: index < 2 ? side.itemAt(index + 1) : null
                            onActivated: layout.controller.activate(modelData.key)
                        }
                    }
                }
            }
        }

        // Device box (at most 55 % of the width) and the expiry pill.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12 * layout.s
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(deviceBox.implicitHeight, pill.implicitHeight)
                HomeDeviceBox {
                    id: deviceBox
                    device: layout.device
                    width: Math.min(implicitWidth, parent.width * 0.55)
                    height: implicitHeight
                    anchors.verticalCenter: parent.verticalCenter
                    scale_: layout.ts
                }
            }
            ExpiryPill {
                id: pill
                objectName: "home_expiry"
                Layout.preferredWidth: implicitWidth
                Layout.preferredHeight: implicitHeight
                text: layout.controller.expiryPill
                scale_: layout.ts
            }
        }
    }

    readonly property Item liveTile: tiles.itemAt(0)
    readonly property Item movieTile: tiles.itemAt(1)
    readonly property Item seriesTile: tiles.itemAt(2)
    // The large tiles chain into the side column and up to the round buttons.
    function wireTiles() {
        for (let i = 0; i < 3; ++i) {
            const tile = tiles.itemAt(i);
            if (!tile)
                return;
            tile.KeyNavigation.left = i > 0 ? tiles.itemAt(i - 1) : null;
            tile.KeyNavigation.right = i < 2 ? tiles.itemAt(i + 1) : side.itemAt(0);
            tile.KeyNavigation.up = i === 0 ? reloadButton : i === 1 ? playlistsButton : settingsButton;
        }
    }
}
