import QtQuick
import QtQuick.Controls
import Stellacast

// The category sidebar: the pseudo-groups, a divider, then the visible groups with their counts.
// The browser is a ContentBrowserController or a SeriesBrowserController (the same names).
FocusScope {
    id: sidebar
    required property QtObject browser
    // "All" in the accent colour even when it is not selected.
    property bool emphasizeAll: false
    readonly property var colors: AppContainer.colors
    signal moveRight
    signal moveUp

    ShimmerChannelList {
        anchors.left: parent.left
        anchors.right: parent.right
        count: 12
        visible: !sidebar.browser.groupsLoaded
    }

    Item {
        id: header
        width: parent.width
        height: visible ? 44 : 0
        visible: sidebar.browser.groupsLoaded && sidebar.browser.hasRealGroups
        Text {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: "Categories"
            color: sidebar.colors.textSecondary
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.capitalization: Font.AllUppercase
            font.letterSpacing: 1
        }
        TvFocusHighlight {
            id: reorderFrame
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            circle: true
            ToolButton {
                id: reorderButton
                anchors.fill: parent
                focus: true
                contentItem: MaterialIcon {
                    name: "swap_vert"
                    color: sidebar.colors.textSecondary
                }
                ToolTip.visible: hovered || reorderFrame.focused
                ToolTip.text: "Reorder categories"
                onClicked: sidebar.browser.reorderGroups()
                Keys.onReturnPressed: clicked()
                Keys.onUpPressed: sidebar.moveUp()
                Keys.onDownPressed: rows.forceActiveFocus()
                Keys.onRightPressed: sidebar.moveRight()
            }
        }
    }

    ListView {
        id: rows
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: sidebar.browser.groupsLoaded
        focus: true
        clip: true
        topMargin: 6
        bottomMargin: 6
        model: sidebar.browser.groups
        keyNavigationWraps: false
        highlightFollowsCurrentItem: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        property bool jumped: false

        // Once, after the first layout with the groups: the selected row one row below the top.
        onCountChanged: {
            if (jumped || !sidebar.browser.groupsLoaded)
                return;
            jumped = true;
            Qt.callLater(() => {
                const row = sidebar.browser.groups.rowIndexOf(sidebar.browser.selectedKey);
                if (row >= 0)
                    rows.currentIndex = row;
                const offset = sidebar.browser.sidebarOffset(Math.max(0, rows.contentHeight - rows.height + 12));
                if (offset >= 0)
                    rows.contentY = offset - rows.topMargin;
            });
        }

        delegate: TvFocusHighlight {
            id: row
            required property int index
            required property string key
            required property string label
            required property int count
            readonly property bool dividerAbove: index === 3
            readonly property bool selected: key === sidebar.browser.selectedKey
            width: rows.width
            height: 40 + (dividerAbove ? 12 : 0)
            radius: 0
            scale: 1
            focus: ListView.isCurrentItem

            Rectangle {
                visible: row.dividerAbove
                x: 12
                y: 5
                width: parent.width - 24
                height: 1
                color: sidebar.colors.border
            }
            Rectangle {
                id: body
                y: row.dividerAbove ? 12 : 0
                width: parent.width
                height: 40 - 6
                color: row.selected ? Qt.alpha(sidebar.colors.accent, 0.16) : (hover.hovered ? sidebar.colors.surface : "transparent")
                Rectangle {
                    visible: row.selected
                    width: 3
                    height: parent.height
                    color: sidebar.colors.accent
                }
                Text {
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - x - countText.width - 24
                    text: row.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: sidebar.emphasizeAll && row.key === "all" ? sidebar.colors.accent : (row.selected ? sidebar.colors.textPrimary : sidebar.colors.textSecondary)
                    font.pixelSize: 14
                    font.weight: row.selected ? Font.Bold : Font.Normal
                }
                Text {
                    id: countText
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.count
                    color: sidebar.colors.textSecondary
                    font.pixelSize: 12
                }
                HoverHandler {
                    id: hover
                }
                TapHandler {
                    onTapped: {
                        rows.currentIndex = row.index;
                        rows.forceActiveFocus();
                        sidebar.browser.chooseGroup(row.key);
                    }
                }
            }
            Item {
                focus: true
                Keys.onReturnPressed: sidebar.browser.chooseGroup(row.key)
                Keys.onEnterPressed: sidebar.browser.chooseGroup(row.key)
            }
        }
        Keys.onRightPressed: sidebar.moveRight()
        Keys.onUpPressed: event => {
            if (currentIndex > 0)
                decrementCurrentIndex();
            else if (header.visible)
                reorderFrame.forceActiveFocus();
            else
                sidebar.moveUp();
        }
    }
}
