import QtQuick
import QtQuick.Controls
import Stellacast

// The settings screen: a header, the grid of 25 cards (6 per row, 1.5 times as wide as high)
// and the device footer. What each card does lives in SettingsController.
FocusScope {
    id: screen
    readonly property var colors: AppContainer.colors
    readonly property bool compact: height < 480

    SettingsController {
        id: controller
        objectName: "settingsController"
        container: AppContainer
    }
    DeviceInfo {
        id: device
        container: AppContainer
    }
    Component.onDestruction: controller.shown = false

    Rectangle {
        anchors.fill: parent
        color: screen.colors.background
    }

    // Header: the back button and the centred title.
    Item {
        id: header
        width: parent.width
        height: screen.compact ? 52 : 68
        TvFocusHighlight {
            id: backButton
            objectName: "settings_back"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 48
            circle: true
            KeyNavigation.down: grid
            ToolButton {
                anchors.fill: parent
                focus: true
                contentItem: MaterialIcon {
                    name: "arrow_back"
                    size: 24
                }
                onClicked: AppContainer.back()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
        Text {
            anchors.centerIn: parent
            text: "Settings"
            color: screen.colors.textPrimary
            font.pixelSize: screen.compact ? 20 : 24
            font.weight: Font.Bold
        }
    }

    GridView {
        id: grid
        objectName: "settings_grid"
        anchors.top: header.bottom
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        // Room for the focus frame's zoom and glow at the edges.
        topMargin: 12
        bottomMargin: 12
        leftMargin: 6
        rightMargin: 6
        clip: true
        focus: true
        readonly property real cardWidth: (width - leftMargin - rightMargin) / 6 - 10
        cellWidth: cardWidth + 10
        cellHeight: cardWidth / 1.5 + 10
        model: controller.cards
        boundsBehavior: Flickable.StopAtBounds
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: ScrollBar {}
        onCurrentIndexChanged: positionViewAtIndex(currentIndex, GridView.Contain)

        Keys.onPressed: event => {
            if (event.key !== Qt.Key_Left && event.key !== Qt.Key_Right && event.key !== Qt.Key_Up
                    && event.key !== Qt.Key_Down)
                return;
            const next = controller.neighbour(currentIndex, event.key);
            if (next >= 0)
                currentIndex = next;
            else if (event.key === Qt.Key_Up)
                backButton.forceActiveFocus();
            event.accepted = true;
        }

        delegate: FocusScope {
            id: cell
            required property var modelData
            required property int index
            width: grid.cellWidth
            height: grid.cellHeight
            focus: GridView.isCurrentItem
            MenuTile {
                objectName: "settings_card_" + cell.modelData.key
                x: 5
                y: 5
                width: grid.cardWidth
                height: grid.cardWidth / 1.5
                radius: 12
                focus: true
                icon: cell.modelData.icon
                label: cell.modelData.label
                labelLines: 2
                iconSize: Math.max(20, Math.min(36, height * 0.28))
                labelSize: Math.max(11, Math.min(16, height * 0.12))
                fill: screen.colors.surfaceRaised
                fillEnd: screen.colors.surface
                onActivated: {
                    grid.currentIndex = cell.index;
                    controller.activate(cell.modelData.key);
                }
            }
        }
    }

    // The device footer: the values the cloud service's web page asks for.
    Column {
        id: footer
        objectName: "settings_footer"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: screen.compact ? 6 : 14
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48
        spacing: 2
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Mac Address: " + (device.known ? device.deviceId : "\u2026")
            color: screen.colors.textSecondary
            font.pixelSize: 13
            elide: Text.ElideMiddle
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Device Key: " + device.deviceKey
            color: screen.colors.textSecondary
            font.pixelSize: 13
            elide: Text.ElideMiddle
        }
    }
}
