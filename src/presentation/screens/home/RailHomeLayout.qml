import QtQuick
import Stellacast

// The rail home layout: a sidebar of the eight menu entries; the logo, the clock, the device
// box and the expiry pill around an otherwise empty screen.
FocusScope {
    id: layout
    required property MainMenuController controller
    required property DeviceInfo device
    readonly property var colors: AppContainer.colors
    readonly property bool compact: height < 480

    HomeClock {
        id: clock
    }

    Rectangle {
        id: sidebar
        width: 108
        height: parent.height
        color: layout.colors.surface
        border.width: 1
        border.color: layout.colors.border

        MaterialIcon {
            id: antenna
            anchors.horizontalCenter: parent.horizontalCenter
            y: layout.compact ? 8 : 18
            name: "settings_input_antenna"
            size: layout.compact ? 26 : 34
            color: layout.colors.accent
        }

        ListView {
            id: rail
            objectName: "home_rail"
            anchors.top: antenna.bottom
            anchors.topMargin: layout.compact ? 6 : 14
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            width: parent.width
            clip: true
            focus: true
            spacing: layout.compact ? 4 : 8
            model: layout.controller.actions
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 120
            // Keeps the focus frame's glow and zoom inside the sidebar.
            preferredHighlightBegin: 12
            preferredHighlightEnd: height - 12
            highlightRangeMode: ListView.ApplyRange
            delegate: FocusScope {
                id: entry
                required property var modelData
                required property int index
                width: rail.width
                height: layout.compact ? 62 : 76
                focus: ListView.isCurrentItem
                MenuTile {
                    objectName: "home_rail_" + entry.modelData.key
                    anchors.centerIn: parent
                    width: 84
                    height: parent.height - 6
                    focus: true
                    icon: entry.modelData.icon
                    label: entry.modelData.label
                    iconSize: layout.compact ? 22 : 26
                    labelSize: 12
                    fill: entry.ListView.isCurrentItem ? Qt.alpha(layout.colors.accent, 0.25)
                                                       : "transparent"
                    onActivated: {
                        rail.currentIndex = entry.index;
                        layout.controller.activate(entry.modelData.key);
                    }
                }
            }
        }
    }

    Item {
        id: stage
        anchors.left: sidebar.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: layout.compact ? 14 : 28

        HomeClockCard {
            objectName: "home_clock"
            anchors.right: parent.right
            anchors.top: parent.top
            width: implicitWidth
            height: implicitHeight
            dateLine: clock.dateLine
            timeLine: clock.timeLine
            scale_: layout.compact ? 0.8 : 1
        }

        Column {
            anchors.centerIn: parent
            spacing: layout.compact ? 6 : 12
            AppLogo {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 76
                height: 76
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "TESSALY PLAYER"
                color: layout.colors.accent
                font.pixelSize: layout.compact ? 20 : 26
                font.weight: Font.Bold
                font.letterSpacing: 4
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Pick an option from the sidebar"
                color: layout.colors.textSecondary
                font.pixelSize: layout.compact ? 13 : 15
            }
        }

        HomeDeviceBox {
            device: layout.device
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            width: Math.min(implicitWidth, parent.width * 0.6)
            height: implicitHeight
            scale_: layout.compact ? 0.85 : 1
        }
        ExpiryPill {
            objectName: "home_expiry"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: implicitWidth
            height: implicitHeight
            text: layout.controller.expiryPill
            scale_: layout.compact ? 0.85 : 1
        }
    }
}
