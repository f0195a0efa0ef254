import QtQuick
import QtQuick.Controls
import Stellacast

// Live TV: the paged channel list and, beside it, the preview of the selected channel.
FocusScope {
    id: pane
    required property ContentBrowserController browser
    property bool compact: false
    readonly property var colors: AppContainer.colors
    readonly property ChannelPageModel entries: browser.entries
    signal moveLeft
    signal moveUp

    Item {
        id: listBox
        width: pane.compact ? 220 : 300
        height: parent.height

        ShimmerChannelList {
            width: parent.width
            count: 10
            visible: pane.entries.loading && pane.entries.count === 0
        }

        Column {
            anchors.centerIn: parent
            spacing: 10
            visible: pane.entries.started && !pane.entries.loading && pane.entries.count === 0
            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "search_off"
                size: 40
                color: pane.colors.textSecondary
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "No channels found"
                color: pane.colors.textSecondary
                font.pixelSize: 15
            }
            TvFocusHighlight {
                id: retry
                anchors.horizontalCenter: parent.horizontalCenter
                width: 110
                height: 50
                radius: 8
                OutlinedButton {
                    anchors.fill: parent
                    focus: true
                    text: "Retry"
                    onClicked: pane.entries.reload()
                    Keys.onReturnPressed: clicked()
                }
            }
        }

        ListView {
            id: list
            anchors.fill: parent
            focus: true
            clip: true
            model: pane.entries
            cacheBuffer: 200
            // Rows leaving the view are handed to the rows coming in instead of being made
            // afresh: paging with the keys otherwise builds a screenful of rows per press.
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 0
            ScrollBar.vertical: ScrollBar {}
            property bool longFired: false
            // Enter went down here: a release left over from a press elsewhere (the key that
            // moved the keys here) chooses nothing.
            property bool enterDown: false

            onContentYChanged: {
                if (contentHeight > 0 && contentY + height >= contentHeight - 300)
                    pane.entries.requestMore();
            }
            onCurrentIndexChanged: {
                pane.entries.readAheadOf(currentIndex);
            }
            // A list that started over (another group, one opened by the PIN) begins at its
            // selected row, or at its top: the row left current in the old list may not exist.
            Connections {
                target: pane.entries
                function onPageLoaded(first) {
                    if (first && !list.activeFocus)
                        list.currentIndex = Math.max(0, pane.browser.selectedRow);
                }
            }
            // Focus comes back to the selected row (after the player, or a first restore).
            Connections {
                target: pane.browser
                function onSelectionChanged() {
                    const row = pane.browser.selectedRow;
                    if (row >= 0 && !list.activeFocus)
                        list.currentIndex = row;
                }
            }

            delegate: TvFocusHighlight {
                id: row
                required property int index
                required property string name
                required property string logoUrl
                required property string entryId
                required property int position
                required property string streamId
                // The row's roles, each read when a binding needs it: the whole entry, which
                // costs a map per row, only for the guide line of a channel that has one.
                required property var model
                readonly property bool selected: entryId === pane.browser.selectedEntryId
                width: list.width
                height: 48
                radius: 0
                scale: 1
                focus: ListView.isCurrentItem
                z: ListView.isCurrentItem ? 1 : 0  // its glow over both neighbours alike

                Rectangle {
                    anchors.fill: parent
                    color: row.selected ? Qt.alpha(pane.colors.accent, 0.16) : (hover.hovered ? pane.colors.surface : "transparent")
                }
                Text {
                    id: number
                    x: 8
                    width: 40
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignRight
                    text: row.position
                    color: pane.colors.textSecondary
                    font.pixelSize: 12
                }
                EntryImage {
                    id: logo
                    x: number.x + number.width + 10
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    decodeWidth: 44
                    source: row.logoUrl
                    fallbackIcon: "tv"
                    settleMs: 150
                }
                Column {
                    x: logo.x + logo.width + 10
                    width: parent.width - x - 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        width: parent.width
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.selected ? pane.colors.accent : pane.colors.textPrimary
                        font.pixelSize: 14
                        font.weight: row.selected ? Font.Bold : Font.Normal
                    }
                    // Only entries with a stream id can have a guide.
                    Loader {
                        width: parent.width
                        active: row.streamId !== ""
                        sourceComponent: NowPlayingLine {
                            channel: row.model.entry
                        }
                    }
                }
                HoverHandler {
                    id: hover
                }
                TapHandler {
                    onTapped: {
                        list.currentIndex = row.index;
                        list.forceActiveFocus();
                        pane.browser.activateEntry(row.index);
                    }
                    onLongPressed: pane.browser.addFavorite(row.index)
                }
                Item {
                    focus: true
                }
            }

            footer: Item {
                width: list.width
                height: pane.entries.loading && pane.entries.count > 0 ? 48 : 0
                AccentSpinner {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    visible: parent.height > 0
                }
            }

            // Enter chooses; held down (or the context key) it adds a favorite.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Menu) {
                    pane.browser.addFavorite(currentIndex);
                    event.accepted = true;
                } else if (event.key === Qt.Key_PageDown || event.key === Qt.Key_PageUp) {
                    // A screenful less one row, so the row at the edge stays in sight.
                    const step = Math.max(1, Math.floor(height / 48) - 1);
                    currentIndex = event.key === Qt.Key_PageDown ? Math.min(count - 1, currentIndex + step) : Math.max(0, currentIndex - step);
                    event.accepted = true;
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    if (!event.isAutoRepeat)
                        enterDown = true;
                    else if (!longFired) {
                        longFired = true;
                        pane.browser.addFavorite(currentIndex);
                    }
                    event.accepted = true;
                }
            }
            Keys.onReleased: event => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !event.isAutoRepeat) {
                    if (enterDown && !longFired)
                        pane.browser.activateEntry(currentIndex);
                    longFired = false;
                    enterDown = false;
                    event.accepted = true;
                }
            }
            Keys.onLeftPressed: pane.moveLeft()
            Keys.onRightPressed: {
                if (previewArea.current)
                    previewArea.current.focusButtons();
            }
            Keys.onUpPressed: event => {
                if (currentIndex <= 0)
                    pane.moveUp();
                else
                    decrementCurrentIndex();
            }
        }
    }

    Rectangle {
        x: listBox.width
        width: 1
        height: parent.height
        color: pane.colors.border
    }

    // The preview of the selected channel: a new pane for every selection.
    Item {
        id: previewArea
        x: listBox.width + 1
        width: parent.width - x
        height: parent.height
        property Item current: previewRepeater.count > 0 ? previewRepeater.itemAt(0) : null
        Text {
            anchors.centerIn: parent
            visible: pane.browser.selectedEntryId === ""
            text: "Select a channel"
            color: pane.colors.textSecondary
            font.pixelSize: 16
        }
        Repeater {
            id: previewRepeater
            model: pane.browser.selectedEntryId !== "" && pane.browser.selectedRow >= 0 ? [pane.browser.previewKey] : []
            delegate: LivePreviewPane {
                width: previewArea.width
                height: previewArea.height
                browser: pane.browser
                channel: pane.browser.selectedEntry
                onMoveLeft: list.forceActiveFocus()
            }
        }
    }
}
