import QtQuick
import QtQuick.Controls
import Stellacast

// The home screen's frame until its layouts arrive: the logo, the title and a few entries.
FocusScope {
    id: screen
    // A browse section chosen: "live", "movie" or "series".
    signal openSection(string category)

    Rectangle {
        anchors.fill: parent
        color: AppContainer.colors.background
    }

    Column {
        anchors.centerIn: parent
        spacing: 18

        AppLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 76
            height: 76
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "TESSALY PLAYER"
            color: AppContainer.colors.accent
            font.pixelSize: 22
            font.weight: Font.Bold
            font.letterSpacing: 4
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            Repeater {
                id: sections
                model: [{
                        "label": "Live TV",
                        "category": "live"
                    }, {
                        "label": "Movies",
                        "category": "movie"
                    }, {
                        "label": "Series",
                        "category": "series"
                    }]
                TvFocusHighlight {
                    id: sectionTile
                    required property var modelData
                    required property int index
                    width: 180
                    height: 64
                    radius: 12
                    focus: index === 0
                    KeyNavigation.right: index < sections.count - 1 ? sections.itemAt(index + 1) : playlistsTile
                    KeyNavigation.left: index > 0 ? sections.itemAt(index - 1) : null
                    Button {
                        anchors.fill: parent
                        focus: true
                        text: sectionTile.modelData.label
                        onClicked: screen.openSection(sectionTile.modelData.category)
                        Keys.onReturnPressed: clicked()
                    }
                }
            }
            TvFocusHighlight {
                id: playlistsTile
                width: 180
                height: 64
                radius: 12
                KeyNavigation.left: sections.itemAt(sections.count - 1)
                KeyNavigation.right: paletteRow.children[0]
                Button {
                    anchors.fill: parent
                    focus: true
                    text: "Playlists"
                    onClicked: AppContainer.open(Screens.Playlists)
                    Keys.onReturnPressed: clicked()
                }
            }
            Row {
                id: paletteRow
                spacing: 10
                Repeater {
                    model: AppContainer.theme.paletteNames
                    TvFocusHighlight {
                        id: paletteTile
                        required property string modelData
                        required property int index
                        width: 64
                        height: 64
                        circle: true
                        KeyNavigation.left: index === 0 ? playlistsTile : paletteRow.children[index - 1]
                        KeyNavigation.right: paletteRow.children[index + 1] ?? null
                        RoundButton {
                            anchors.fill: parent
                            focus: true
                            text: paletteTile.modelData.charAt(0)
                            onClicked: AppContainer.theme.choosePalette(paletteTile.modelData)
                            Keys.onReturnPressed: clicked()
                        }
                    }
                }
            }
        }
    }
}
