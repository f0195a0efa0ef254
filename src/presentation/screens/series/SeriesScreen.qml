import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stellacast

// The series browser: the category sidebar on the left, the poster grid of series on the
// right. Every rule lives in SeriesBrowserController; this file lays out and moves the focus.
FocusScope {
    id: screen
    readonly property bool compact: width < 900
    readonly property var colors: AppContainer.colors

    SeriesBrowserController {
        id: controller
        container: AppContainer
    }
    Component.onCompleted: controller.start()
    Component.onDestruction: controller.shown = false

    // Into the grid itself when it has cards (not to the sort button it may have left last).
    function focusContent() {
        if (gridPane.grid.count > 0)
            gridPane.grid.forceActiveFocus();
        else
            gridPane.forceActiveFocus();
    }

    Rectangle {
        anchors.fill: parent
        color: screen.colors.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Top bar: back, title, search.
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Layout.leftMargin: 12
            Layout.rightMargin: 16
            spacing: 8
            TvFocusHighlight {
                id: backButton
                width: 48
                height: 48
                circle: true
                KeyNavigation.right: searchField
                KeyNavigation.down: sidebar
                ToolButton {
                    anchors.fill: parent
                    focus: true
                    contentItem: MaterialIcon {
                        name: "arrow_back"
                        size: 24
                    }
                    onClicked: AppContainer.back()
                    Keys.onReturnPressed: clicked()
                }
            }
            Text {
                text: "Series"
                color: screen.colors.textPrimary
                font.pixelSize: 24
                font.weight: Font.Bold
            }
            Item {
                Layout.fillWidth: true
            }
            TvFocusHighlight {
                id: searchFrame
                Layout.preferredWidth: screen.compact ? 220 : 340
                Layout.preferredHeight: 46
                radius: 23
                KeyNavigation.left: backButton
                KeyNavigation.down: sidebar
                TextField {
                    id: searchField
                    anchors.fill: parent
                    focus: true
                    placeholderText: "Search series"
                    leftPadding: 40
                    color: screen.colors.textPrimary
                    placeholderTextColor: screen.colors.textSecondary
                    background: Rectangle {
                        radius: height / 2
                        color: screen.colors.surface
                        border.width: 1
                        border.color: screen.colors.border
                    }
                    MaterialIcon {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "search"
                        color: screen.colors.textSecondary
                    }
                    onTextEdited: controller.searchText = text
                    Keys.onReturnPressed: {
                        controller.applySearchNow();
                        screen.focusContent();
                    }
                    Keys.onDownPressed: screen.focusContent()
                }
            }
        }

        // While a playlist is still being written.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 36 : 0
            visible: controller.stillLoading
            color: screen.colors.surfaceRaised
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 10
                AccentSpinner {
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                }
                Text {
                    Layout.fillWidth: true
                    text: "Still finishing setup (names/order may be incomplete) — this updates automatically once done."
                    color: screen.colors.textSecondary
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            BrowseSidebar {
                id: sidebar
                Layout.preferredWidth: 220
                Layout.fillHeight: true
                browser: controller
                emphasizeAll: true
                visible: !controller.groupsFailed
                focus: true
                onMoveRight: screen.focusContent()
                onMoveUp: searchField.forceActiveFocus()
            }
            Rectangle {
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                color: screen.colors.border
            }
            PosterGridPane {
                id: gridPane
                Layout.fillWidth: true
                Layout.fillHeight: true
                browser: controller
                title: controller.selectionTitle
                emptyText: controller.emptyText
                errorText: controller.gridError
                showRetry: false
                fixedColumns: screen.compact ? 3 : 4
                nameOnPoster: true
                onMoveLeft: sidebar.forceActiveFocus()
                onMoveUp: searchField.forceActiveFocus()
            }
        }
    }
}
