import QtQuick
import QtQuick.Controls
import Stellacast

// The search results, the favorites or the recently viewed entries of the section.
FocusScope {
    id: pane
    required property ContentBrowserController browser
    readonly property var colors: AppContainer.colors
    readonly property ChannelPageModel entries: browser.paneEntries
    readonly property int kind: browser.pane
    signal moveLeft
    signal moveUp

    AccentSpinner {
        anchors.centerIn: parent
        width: 32
        height: 32
        visible: pane.entries.loading
    }

    Text {
        anchors.centerIn: parent
        width: parent.width - 48
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        visible: !pane.entries.loading && (pane.browser.paneError !== "" || pane.entries.count === 0)
        color: pane.colors.textSecondary
        font.pixelSize: 15
        text: {
            if (pane.kind === ContentBrowserController.Search) {
                if (pane.browser.paneError !== "")
                    return "Search error: " + pane.browser.paneError;
                return "No results for \"" + pane.browser.searchQuery.trim() + "\"";
            }
            if (pane.kind === ContentBrowserController.Favorites)
                return "No favorites yet.\nLong-press any item to add.";
            return "Nothing watched yet.";
        }
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.topMargin: 6
        focus: true
        clip: true
        model: pane.entries
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 0
        ScrollBar.vertical: ScrollBar {}

        delegate: TvFocusHighlight {
            id: row
            required property int index
            required property string name
            required property string logoUrl
            required property string groupName
            width: list.width
            height: 56
            radius: 0
            scale: 1
            focus: ListView.isCurrentItem

            Rectangle {
                anchors.fill: parent
                color: hover.hovered ? pane.colors.surface : "transparent"
            }
            Item {
                id: icon
                x: 16
                width: 32
                height: 32
                anchors.verticalCenter: parent.verticalCenter
                EntryImage {
                    anchors.fill: parent
                    visible: pane.kind === ContentBrowserController.Search
                    source: row.logoUrl
                    decodeWidth: 64
                    fallbackIcon: "tv"
                    settleMs: 150
                    radius: 4
                }
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: pane.kind !== ContentBrowserController.Search
                    name: pane.kind === ContentBrowserController.Favorites ? "favorite" : "history"
                    color: pane.kind === ContentBrowserController.Favorites ? pane.colors.accent : pane.colors.textSecondary
                    size: 22
                }
            }
            Column {
                x: icon.x + icon.width + 14
                width: parent.width - x - 16
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    width: parent.width
                    text: row.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: pane.colors.textPrimary
                    font.pixelSize: 14
                }
                Text {
                    width: parent.width
                    visible: pane.kind === ContentBrowserController.Search && row.groupName !== ""
                    text: row.groupName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: pane.colors.textSecondary
                    font.pixelSize: 12
                }
            }
            HoverHandler {
                id: hover
            }
            TapHandler {
                onTapped: {
                    list.currentIndex = row.index;
                    list.forceActiveFocus();
                    pane.browser.activatePaneEntry(row.index);
                }
            }
            Item {
                focus: true
            }
        }

        Keys.onReturnPressed: pane.browser.activatePaneEntry(currentIndex)
        Keys.onEnterPressed: pane.browser.activatePaneEntry(currentIndex)
        Keys.onLeftPressed: pane.moveLeft()
        Keys.onUpPressed: event => {
            if (currentIndex <= 0)
                pane.moveUp();
            else
                decrementCurrentIndex();
        }
    }
}
