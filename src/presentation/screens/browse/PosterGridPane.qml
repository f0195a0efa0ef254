import QtQuick
import QtQuick.Controls
import Stellacast

// Movies and series: the sort menu and the group's title over the paged poster grid. The
// browser is a ContentBrowserController or a SeriesBrowserController (the same names).
FocusScope {
    id: pane
    required property QtObject browser
    property string title: browser.groupTitle + "(" + browser.groupCount + ")"
    property string emptyText: "No content found"
    property string errorText: ""
    property bool showRetry: true
    // A fixed number of columns; 0 fits as many tiles of at most 150 as the width holds.
    property int fixedColumns: 0
    // The name over a dark gradient at the poster's foot (two lines) instead of under it.
    property bool nameOnPoster: false
    readonly property alias grid: grid
    readonly property var colors: AppContainer.colors
    readonly property ChannelPageModel entries: browser.entries
    signal moveLeft
    signal moveUp

    Item {
        id: header
        width: parent.width
        height: 56
        TvFocusHighlight {
            id: sortFrame
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: sortButton.implicitWidth + 6
            height: 46
            radius: 8
            KeyNavigation.down: grid
            OutlinedButton {
                id: sortButton
                anchors.fill: parent
                focus: true
                text: "\u21C5  " + pane.browser.sortLabel
                onClicked: sortMenu.popup(sortFrame, 0, sortFrame.height)
                Keys.onReturnPressed: clicked()
                Keys.onLeftPressed: pane.moveLeft()
                Keys.onUpPressed: pane.moveUp()
            }
            Menu {
                id: sortMenu
                Repeater {
                    model: pane.browser.sortLabels
                    MenuItem {
                        required property int index
                        required property string modelData
                        text: modelData
                        checkable: true
                        checked: modelData === pane.browser.sortLabel
                        onTriggered: {
                            pane.browser.chooseSort(index);
                            grid.forceActiveFocus();
                        }
                    }
                }
            }
        }
        Text {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.left: sortFrame.right
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideMiddle
            text: pane.title
            color: pane.colors.textPrimary
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
    }

    ShimmerPosterGrid {
        anchors.top: header.bottom
        width: parent.width
        visible: pane.entries.loading && pane.entries.count === 0
        clip: true
    }

    Column {
        anchors.centerIn: parent
        spacing: 10
        visible: pane.entries.started && !pane.entries.loading && pane.entries.count === 0 && (pane.emptyText !== "" || pane.errorText !== "")
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "movie"
            size: 40
            color: pane.colors.textSecondary
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: pane.errorText !== "" ? pane.errorText : pane.emptyText
            horizontalAlignment: Text.AlignHCenter
            width: Math.min(implicitWidth, pane.width - 48)
            wrapMode: Text.Wrap
            color: pane.colors.textSecondary
            font.pixelSize: 15
        }
        TvFocusHighlight {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: pane.showRetry || pane.errorText !== ""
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

    // A list of rows of tiles rather than a grid view: a grid view makes every tile it scrolls
    // to anew and lets the old ones go, while a list view keeps the rows it scrolls past and
    // hands them the entries of the rows it reaches, so paging with a held key only changes
    // what the tiles show.
    ListView {
        id: grid
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 6
        focus: true
        clip: true
        model: PosterRowsModel {
            id: rows
            source: pane.entries
            columns: grid.columns
        }
        boundsBehavior: Flickable.StopAtBounds
        highlightMoveDuration: 0
        cacheBuffer: 0
        reuseItems: true
        keyNavigationEnabled: false
        // The focused row stays this far inside the view's edges, so its zoomed tile and frame
        // are never cut off at the top or the foot.
        readonly property int edge: 14
        topMargin: edge
        bottomMargin: edge
        highlightRangeMode: ListView.ApplyRange
        preferredHighlightBegin: edge
        preferredHighlightEnd: height - edge
        ScrollBar.vertical: ScrollBar {}
        // Tiles at most 150 wide and 12 apart; width to height 0.62 plus the name line.
        readonly property int columns: pane.fixedColumns > 0 ? pane.fixedColumns : Math.max(1, Math.ceil((width + 12) / (150 + 12)))
        readonly property real cellWidth: Math.floor(width / columns)
        readonly property real cellHeight: (cellWidth - 12) / 0.62 + (pane.nameOnPoster ? 12 : 34)
        // The focused tile: its entry's index (the current row is the one that holds it).
        property int currentEntry: 0
        property bool longFired: false
        // Enter went down here: a release left over from a press elsewhere (the key that
        // moved the keys here) chooses nothing.
        property bool enterDown: false

        // The current row follows the focused tile. Called again as the entries change, so a
        // grid that started over (another group or order) begins at its top, as the tile left
        // current in the old one may not exist.
        function moveTo(entry) {
            currentEntry = rows.nearestEntry(entry);
            const row = Math.floor(currentEntry / columns);
            if (count > 0 && currentIndex !== row)
                currentIndex = row;
        }
        onCountChanged: moveTo(currentEntry)
        onColumnsChanged: moveTo(currentEntry)
        onContentYChanged: {
            if (contentHeight > 0 && contentY + height >= contentHeight - 400)
                pane.entries.requestMore();
        }
        onCurrentEntryChanged: pane.entries.readAheadOf(currentEntry)

        delegate: FocusScope {
            id: row
            required property int index
            required property var tiles
            width: grid.width
            height: grid.cellHeight
            focus: ListView.isCurrentItem
            // Above the rows around it, so the zoomed tile and its glow overlap both alike.
            z: ListView.isCurrentItem ? 2 : 1
            // Kept hidden for reuse: its tiles let their pictures go and ask for none.
            property bool pooled: false
            ListView.onPooled: pooled = true
            ListView.onReused: pooled = false

            Repeater {
                model: grid.columns
                // A focus scope of its own, so the tile inside keeps the focus the cell is given.
                delegate: FocusScope {
                    id: cell
                    required property int index
                    readonly property var tile: index < row.tiles.length ? row.tiles[index] : null
                    readonly property int entry: tile ? tile.index : -1
                    readonly property string name: tile ? tile.name : ""
                    readonly property real progress: tile ? tile.progress : -1
                    visible: tile !== null
                    x: index * grid.cellWidth
                    width: grid.cellWidth
                    height: grid.cellHeight
                    focus: entry === grid.currentEntry
                    // Above its neighbours, as the row is above its own.
                    z: focus ? 1 : 0

                    // In the middle of its cell, so the zoomed frame of the first and last
                    // columns stays inside the grid.
                    TvFocusHighlight {
                        id: poster
                        x: 6
                        y: 6
                        width: grid.cellWidth - 12
                        height: width / 0.62
                        radius: 8
                        focus: true
                        EntryImage {
                            anchors.fill: parent
                            source: cell.tile && !row.pooled ? cell.tile.logoUrl : ""
                            decodeWidth: pane.nameOnPoster ? 240 : 300
                            fallbackIcon: "movie"
                            settleMs: 150
                            fillMode: Image.PreserveAspectCrop
                            // The focus frame's inner corners, so nothing shows between the two.
                            radius: 5
                            cornerColor: pane.colors.background
                        }
                        // The name over the poster's foot, made only where the grid shows it there.
                        Loader {
                            active: pane.nameOnPoster
                            anchors.bottom: parent.bottom
                            width: parent.width
                            sourceComponent: Rectangle {
                                height: Math.min(poster.height, posterName.implicitHeight + 36)
                                radius: 5
                                gradient: Gradient {
                                    GradientStop {
                                        position: 0
                                        color: "transparent"
                                    }
                                    GradientStop {
                                        position: 0.55
                                        color: Qt.rgba(0, 0, 0, 0.7)
                                    }
                                    GradientStop {
                                        position: 1
                                        color: Qt.rgba(0, 0, 0, 0.9)
                                    }
                                }
                                Text {
                                    id: posterName
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    anchors.margins: 8
                                    text: cell.name
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    elide: Text.ElideRight
                                    maximumLineCount: 2
                                    color: "white"
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                        // Made only for entries with watch progress.
                        Loader {
                            active: cell.progress >= 0
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 3
                            sourceComponent: Rectangle {
                                color: Qt.rgba(1, 1, 1, 0.25)
                                Rectangle {
                                    width: parent.width * Math.max(0, cell.progress)
                                    height: parent.height
                                    color: pane.colors.accent
                                }
                            }
                        }
                        TapHandler {
                            onTapped: {
                                grid.moveTo(cell.entry);
                                grid.forceActiveFocus();
                                pane.browser.activateEntry(cell.entry);
                            }
                            onLongPressed: pane.browser.addFavorite(cell.entry)
                        }
                    }
                    Text {
                        visible: !pane.nameOnPoster
                        anchors.top: poster.bottom
                        anchors.topMargin: 6
                        x: poster.x
                        width: poster.width
                        text: pane.nameOnPoster ? "" : cell.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: pane.colors.textPrimary
                        font.pixelSize: 13
                    }
                }
            }
        }

        footer: Item {
            width: grid.width
            height: pane.entries.hasMore && pane.entries.count > 0 ? 56 : 0
            AccentSpinner {
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: parent.height > 0
            }
        }

        Keys.onPressed: event => {
            const column = currentEntry % columns;
            event.accepted = true;
            switch (event.key) {
            case Qt.Key_Menu:
                pane.browser.addFavorite(currentEntry);
                break;
            case Qt.Key_PageDown:
            case Qt.Key_PageUp: {
                // Whole rows of tiles, as many as fit on screen.
                const step = columns * Math.max(1, Math.floor(height / cellHeight));
                moveTo(event.key === Qt.Key_PageDown ? currentEntry + step : currentEntry - step);
                break;
            }
            case Qt.Key_Left:
                if (column === 0)
                    pane.moveLeft();
                else
                    moveTo(currentEntry - 1);
                break;
            case Qt.Key_Right:
                moveTo(currentEntry + 1);
                break;
            case Qt.Key_Up:
                if (currentEntry < columns)
                    sortFrame.forceActiveFocus();
                else
                    moveTo(currentEntry - columns);
                break;
            case Qt.Key_Down:
                moveTo(rows.entryBelow(currentEntry));
                break;
            case Qt.Key_Return:
            case Qt.Key_Enter:
                if (!event.isAutoRepeat)
                    enterDown = true;
                else if (!longFired) {
                    longFired = true;
                    pane.browser.addFavorite(currentEntry);
                }
                break;
            default:
                event.accepted = false;
            }
        }
        Keys.onReleased: event => {
            if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && !event.isAutoRepeat) {
                if (enterDown && !longFired)
                    pane.browser.activateEntry(currentEntry);
                longFired = false;
                enterDown = false;
                event.accepted = true;
            }
        }
    }
}
