pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stellacast

// The playlists screen: the playlist grid on the left (6 parts of the width), the device box on
// the right (4 parts). Its controller holds what every card and button does.
FocusScope {
    id: screen
    property bool openAddSheet: false
    focus: true
    readonly property var colors: AppContainer.colors
    readonly property bool compact: height < 560

    // A labelled value of the device box; Enter or a click copies it.
    component CopyBox: TvFocusHighlight {
        id: box
        property string label
        property string value
        signal copy
        height: boxColumn.implicitHeight + 22
        radius: 12
        Keys.onReturnPressed: box.copy()
        Keys.onEnterPressed: box.copy()
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: AppContainer.colors.surface
            border.color: AppContainer.colors.border
            MouseArea {
                anchors.fill: parent
                onClicked: box.copy()
            }
            Column {
                id: boxColumn
                x: 14
                y: 11
                width: parent.width - 28
                spacing: 4
                Text {
                    text: box.label
                    color: AppContainer.colors.textSecondary
                    font.pixelSize: 12
                }
                Row {
                    width: parent.width
                    spacing: 8
                    Text {
                        width: parent.width - 28
                        text: box.value
                        color: AppContainer.colors.textPrimary
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                        font.family: "monospace"
                        elide: Text.ElideRight
                    }
                    MaterialIcon {
                        name: "content_copy"
                        size: 18
                        color: AppContainer.colors.textSecondary
                    }
                }
            }
        }
    }

    PlaylistsScreenController {
        id: controller
        container: AppContainer
    }
    Component.onDestruction: controller.leave()

    Connections {
        id: firstFrame
        target: screen.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false;
            controller.firstFrameShown(screen.openAddSheet);
        }
    }

    Rectangle {
        anchors.fill: parent
        color: screen.colors.background
    }

    RowLayout {
        id: panes
        anchors.fill: parent
        spacing: 0

        // --- left pane ---
        ColumnLayout {
            Layout.fillHeight: true
            Layout.fillWidth: false
            Layout.preferredWidth: (panes.width - 1) * 0.6 - 2 * Layout.margins
            Layout.maximumWidth: Layout.preferredWidth
            Layout.margins: screen.compact ? 14 : 24
            spacing: screen.compact ? 8 : 16

            RowLayout {
                spacing: 8
                TvFocusHighlight {
                    id: backButton
                    visible: screen.StackView.index > 0
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    circle: true
                    KeyNavigation.down: grid
                    KeyNavigation.right: website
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
                    text: "Playlist"
                    color: screen.colors.textPrimary
                    font.pixelSize: screen.compact ? 22 : 26
                    font.weight: Font.Bold
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                AccentSpinner {
                    anchors.centerIn: parent
                    visible: controller.listState === 0
                }
                Text {
                    anchors.fill: parent
                    visible: controller.listState === 2
                    text: "Error: " + controller.listError
                    color: screen.colors.danger
                    font.pixelSize: 15
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }

                GridMetrics {
                    id: metrics
                    availableWidth: grid.width - 20 - 15  // the margins; each cell carries its gap
                    maxExtent: 220
                    spacing: 14
                    aspectRatio: 1.35
                }

                GridView {
                    id: grid
                    objectName: "playlistGrid"
                    anchors.fill: parent
                    // Room inside the clip for the focus frame's zoom and glow.
                    leftMargin: 10
                    topMargin: 10
                    rightMargin: 10
                    bottomMargin: 10
                    visible: controller.listState === 1
                    focus: true
                    clip: true
                    cellWidth: metrics.tileWidth + metrics.spacing
                    cellHeight: metrics.tileHeight + metrics.spacing
                    model: controller.cards
                    keyNavigationEnabled: true
                    highlightFollowsCurrentItem: false
                    boundsBehavior: Flickable.StopAtBounds
                    Keys.onRightPressed: event => {
                        if ((grid.currentIndex + 1) % metrics.columns === 0
                                || grid.currentIndex === grid.count - 1)
                            website.forceActiveFocus();
                        else
                            event.accepted = false;
                    }
                    Keys.onUpPressed: event => {
                        if (grid.currentIndex < metrics.columns && backButton.visible)
                            backButton.forceActiveFocus();
                        else
                            event.accepted = false;
                    }

                    delegate: TvFocusHighlight {
                        id: tile
                        required property int index
                        required property string playlistId
                        required property string name
                        required property string subtitle
                        required property bool hasPin
                        required property bool loading
                        required property bool connected
                        required property bool isAddCard
                        readonly property bool selected: !isAddCard && controller.selectedId === playlistId
                        readonly property bool blocked: !isAddCard && controller.anyLoading
                        property bool longPressed: false
                        // Enter went down on this card: a release left over from a press elsewhere (Save in
                        // the add sheet, which hands the keys to the new card) opens nothing.
                        property bool enterDown: false

                        width: metrics.tileWidth
                        height: metrics.tileHeight
                        radius: 14
                        focus: GridView.isCurrentItem
                        opacity: blocked && !loading ? 0.45 : 1

                        function activate() {
                            if (isAddCard)
                                controller.addPlaylist();
                            else
                                controller.select(playlistId);
                        }
                        function options() {
                            if (!isAddCard)
                                controller.openOptions(playlistId);
                        }

                        Keys.onPressed: event => {
                            if (event.key === Qt.Key_Menu) {
                                tile.options();
                                event.accepted = true;
                            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                                // Held down: the long press (options).
                                if (!event.isAutoRepeat)
                                    tile.enterDown = true;
                                else if (!tile.longPressed) {
                                    tile.longPressed = true;
                                    tile.options();
                                }
                                event.accepted = true;
                            }
                        }
                        Keys.onReleased: event => {
                            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                    && !event.isAutoRepeat) {
                                if (tile.enterDown && !tile.longPressed)
                                    tile.activate();
                                tile.longPressed = false;
                                tile.enterDown = false;
                                event.accepted = true;
                            }
                        }

                        Rectangle {
                            anchors.fill: parent
                            radius: 14
                            color: tile.selected ? Qt.lighter(screen.colors.surfaceRaised, 1.25)
                                                 : screen.colors.surface
                            border.width: tile.selected ? 2 : 1
                            border.color: tile.selected ? Qt.rgba(1, 1, 1, 0.7) : screen.colors.border

                            MouseArea {
                                anchors.fill: parent
                                onClicked: {
                                    grid.currentIndex = tile.index;
                                    tile.activate();
                                }
                                onPressAndHold: tile.options()
                            }

                            // The add card.
                            Column {
                                anchors.centerIn: parent
                                visible: tile.isAddCard
                                spacing: 6
                                MaterialIcon {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    name: "add"
                                    size: Math.min(44, tile.height * 0.3)
                                    color: screen.colors.accent
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: "Add Playlist"
                                    color: screen.colors.textPrimary
                                    font.pixelSize: 15
                                    font.weight: Font.DemiBold
                                }
                            }

                            // A playlist card.
                            Item {
                                anchors.fill: parent
                                anchors.margins: 12
                                visible: !tile.isAddCard

                                RowLayout {
                                    id: top
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.top: parent.top
                                    spacing: 4
                                    MaterialIcon {
                                        Layout.alignment: Qt.AlignTop
                                        visible: tile.hasPin
                                        name: "lock"
                                        size: 18
                                        color: screen.colors.warning
                                    }
                                    Text {
                                        Layout.fillWidth: true
                                        Layout.alignment: Qt.AlignTop
                                        text: tile.name
                                        color: screen.colors.textPrimary
                                        font.pixelSize: 15
                                        font.weight: Font.DemiBold
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                        textFormat: Text.PlainText
                                    }
                                    ToolButton {
                                        Layout.alignment: Qt.AlignTop
                                        Layout.preferredWidth: 30
                                        Layout.preferredHeight: 30
                                        visible: !controller.anyLoading
                                        focusPolicy: Qt.NoFocus
                                        padding: 0
                                        contentItem: MaterialIcon {
                                            name: "more_vert"
                                            size: 20
                                            color: screen.colors.textSecondary
                                        }
                                        onClicked: tile.options()
                                    }
                                }
                                Text {
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.top: top.bottom
                                    anchors.topMargin: 4
                                    text: tile.subtitle
                                    color: screen.colors.textSecondary
                                    font.pixelSize: 12
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    textFormat: Text.PlainText
                                }
                                Row {
                                    anchors.left: parent.left
                                    anchors.bottom: parent.bottom
                                    spacing: 6
                                    visible: tile.loading
                                    AccentSpinner {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 16
                                        height: 16
                                        strokeWidth: 2
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: "Loading…"
                                        color: screen.colors.textSecondary
                                        font.pixelSize: 12
                                    }
                                }
                                // The status badge.
                                Rectangle {
                                    anchors.left: parent.left
                                    anchors.bottom: parent.bottom
                                    visible: !tile.loading
                                    width: badge.implicitWidth + 16
                                    height: badge.implicitHeight + 8
                                    radius: height / 2
                                    readonly property color tint: tile.connected ? screen.colors.success
                                                                                 : screen.colors.textSecondary
                                    color: Qt.rgba(tint.r, tint.g, tint.b, 0.18)
                                    Text {
                                        id: badge
                                        anchors.centerIn: parent
                                        text: tile.connected ? "Connected" : "Not loaded"
                                        color: parent.tint
                                        font.pixelSize: 11
                                        font.weight: Font.DemiBold
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Column {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    width: parent.width
                    text: "Welcome to Tessaly Player"
                    color: screen.colors.textPrimary
                    font.pixelSize: screen.compact ? 15 : 18
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    text: "Select a playlist to load its channels"
                    color: screen.colors.textSecondary
                    font.pixelSize: screen.compact ? 12 : 14
                    elide: Text.ElideRight
                }
            }
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: screen.colors.border
        }

        // --- right pane ---
        Item {
            Layout.fillHeight: true
            Layout.fillWidth: true

            Column {
                id: device
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 380)
                spacing: screen.compact ? 8 : 14

                FramedButton {
                    id: website
                    objectName: "openWebsite"
                    width: parent.width
                    icon: "open_in_new"
                    text: "Open Website"
                    onClicked: controller.openWebsite()
                    KeyNavigation.down: macBox
                    Keys.onLeftPressed: grid.forceActiveFocus()
                }

                CopyBox {
                    id: macBox
                    objectName: "macBox"
                    width: device.width
                    label: "Mac Address"
                    value: controller.deviceIdText
                    onCopy: controller.copyDeviceId()
                    Keys.onLeftPressed: grid.forceActiveFocus()
                    KeyNavigation.up: website
                    KeyNavigation.down: keyBox
                }
                CopyBox {
                    id: keyBox
                    objectName: "keyBox"
                    width: device.width
                    label: "Device Key"
                    value: controller.deviceKeyText
                    onCopy: controller.copyDeviceKey()
                    Keys.onLeftPressed: grid.forceActiveFocus()
                    KeyNavigation.up: macBox
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: controller.versionText
                    color: screen.colors.textSecondary
                    font.pixelSize: 12
                }
            }
        }
    }
}
