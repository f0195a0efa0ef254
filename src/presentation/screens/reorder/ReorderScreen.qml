import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stellacast

// Puts the categories of one section in the user's order: drag by the handle, or tick several
// and move them to the top with the keys alone. Save hands the order back to the caller.
FocusScope {
    id: screen
    property string title
    property var entries: []
    readonly property var colors: AppContainer.colors

    ReorderController {
        id: order
        container: AppContainer
        entries: screen.entries
    }

    Rectangle {
        anchors.fill: parent
        color: screen.colors.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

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
                KeyNavigation.right: saveFrame
                KeyNavigation.down: rows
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
                Layout.fillWidth: true
                text: screen.title
                color: screen.colors.textPrimary
                font.pixelSize: 22
                font.weight: Font.Bold
                elide: Text.ElideRight
            }
            TvFocusHighlight {
                id: saveFrame
                width: 100
                height: 48
                radius: 8
                KeyNavigation.left: backButton
                KeyNavigation.down: rows
                Button {
                    id: saveButton
                    anchors.fill: parent
                    focus: true
                    flat: true
                    enabled: order.canSave
                    contentItem: Item {
                        Text {
                            anchors.centerIn: parent
                            visible: !order.saving
                            text: "Save"
                            color: order.dirty ? screen.colors.accent : screen.colors.textSecondary
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                        }
                        AccentSpinner {
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            visible: order.saving
                        }
                    }
                    onClicked: order.saveAndClose()
                    Keys.onReturnPressed: clicked()
                }
            }
        }

        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 8
            wrapMode: Text.Wrap
            color: screen.colors.textSecondary
            font.pixelSize: 13
            text: "Drag items by the handle on the right to reorder them, or check several and tap \"Move to top\" to jump them to the front (handy on TV remotes) — then tap Save."
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 52 : 0
            visible: order.selectedCount > 0
            color: screen.colors.surfaceRaised
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 12
                spacing: 8
                Text {
                    Layout.fillWidth: true
                    text: order.selectedCount + " selected"
                    color: screen.colors.textPrimary
                    font.pixelSize: 14
                }
                TvFocusHighlight {
                    id: clearFrame
                    width: clearButton.implicitWidth + 6
                    height: 44
                    radius: 8
                    KeyNavigation.right: topFrame
                    KeyNavigation.down: rows
                    OutlinedButton {
                        id: clearButton
                        anchors.fill: parent
                        focus: true
                        text: "Clear"
                        onClicked: order.clearSelection()
                        Keys.onReturnPressed: clicked()
                    }
                }
                TvFocusHighlight {
                    id: topFrame
                    width: topButton.implicitWidth + 6
                    height: 44
                    radius: 8
                    KeyNavigation.left: clearFrame
                    KeyNavigation.down: rows
                    FilledButton {
                        id: topButton
                        anchors.fill: parent
                        focus: true
                        text: "\u2191  Move to top"
                        onClicked: {
                            order.moveSelectedToTop();
                            rows.currentIndex = 0;
                            rows.forceActiveFocus();
                        }
                        Keys.onReturnPressed: clicked()
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Text {
                anchors.centerIn: parent
                visible: rows.count === 0
                text: "No items"
                color: screen.colors.textSecondary
                font.pixelSize: 15
            }
            ListView {
                id: rows
                anchors.fill: parent
                focus: true
                clip: true
                model: order
                boundsBehavior: Flickable.StopAtBounds
                highlightMoveDuration: 0
                ScrollBar.vertical: ScrollBar {}

                delegate: TvFocusHighlight {
                    id: row
                    required property int index
                    required property string entryId
                    required property string label
                    required property string subtitle
                    required property bool ticked
                    width: rows.width
                    height: 60
                    radius: 0
                    scale: 1
                    focus: ListView.isCurrentItem
                    z: dragArea.drag.active ? 10 : 1

                    Rectangle {
                        id: body
                        width: row.width - 6
                        height: row.height - 6
                        color: row.ticked ? Qt.alpha(screen.colors.accent, 0.18) : "transparent"
                        Drag.active: dragArea.drag.active
                        CheckBox {
                            id: tick
                            x: 8
                            anchors.verticalCenter: parent.verticalCenter
                            checked: row.ticked
                            focusPolicy: Qt.NoFocus
                            onClicked: order.toggleSelected(row.entryId)
                        }
                        MaterialIcon {
                            id: icon
                            x: tick.x + tick.width + 4
                            anchors.verticalCenter: parent.verticalCenter
                            name: "category"
                            color: screen.colors.textSecondary
                        }
                        Column {
                            x: icon.x + icon.width + 12
                            width: parent.width - x - 56
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                width: parent.width
                                text: row.label
                                elide: Text.ElideRight
                                color: screen.colors.textPrimary
                                font.pixelSize: 15
                            }
                            Text {
                                width: parent.width
                                text: row.subtitle
                                elide: Text.ElideRight
                                color: screen.colors.textSecondary
                                font.pixelSize: 12
                            }
                        }
                        TapHandler {
                            onTapped: order.toggleSelected(row.entryId)
                        }
                        MaterialIcon {
                            id: handle
                            anchors.right: parent.right
                            anchors.rightMargin: 14
                            anchors.verticalCenter: parent.verticalCenter
                            name: "drag_handle"
                            color: screen.colors.textSecondary
                            MouseArea {
                                id: dragArea
                                anchors.fill: parent
                                anchors.margins: -10
                                cursorShape: Qt.SizeVerCursor
                                drag.target: body
                                drag.axis: Drag.YAxis
                                onReleased: {
                                    const target = Math.max(0, Math.min(rows.count, Math.round((row.y + body.y) / row.height) + (body.y > 0 ? 1 : 0)));
                                    body.y = 0;
                                    order.moveRow(row.index, target);
                                }
                            }
                        }
                    }
                    Item {
                        focus: true
                        Keys.onReturnPressed: order.toggleSelected(row.entryId)
                        Keys.onSpacePressed: order.toggleSelected(row.entryId)
                    }
                }
                Keys.onUpPressed: event => {
                    if (currentIndex <= 0)
                        (order.selectedCount > 0 ? topFrame : saveFrame).forceActiveFocus();
                    else
                        decrementCurrentIndex();
                }
            }
        }
    }
}
