import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stellacast

// The playlists screen's frame until its grid and sheets arrive.
FocusScope {
    id: screen
    property bool openAddSheet: false

    Rectangle {
        anchors.fill: parent
        color: AppContainer.colors.background
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        RowLayout {
            spacing: 8
            ToolButton {
                visible: screen.StackView.index > 0
                text: "\u2190"
                font.pixelSize: 22
                onClicked: AppContainer.back()
            }
            Text {
                text: "Playlist"
                color: AppContainer.colors.textPrimary
                font.pixelSize: 26
                font.weight: Font.Bold
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            AccentSpinner {
                anchors.centerIn: parent
                visible: AppContainer.playlists.state === PlaylistsNotifier.Loading
            }
        }

        Column {
            Layout.fillWidth: true
            spacing: 4
            Text {
                text: "Welcome to Tessaly Player"
                color: AppContainer.colors.textPrimary
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Text {
                text: "Select a playlist to load its channels"
                color: AppContainer.colors.textSecondary
                font.pixelSize: 14
            }
        }
    }
}
