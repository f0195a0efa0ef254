import QtQuick
import Stellacast

// One row of a settings sheet: a radio mark, a colour swatch or a check box, the label, an
// optional subtitle and, for palettes, a check mark when selected.
TvFocusHighlight {
    id: row
    property string label
    property string subtitle
    property bool selected: false
    // "radio", "swatch" or "check".
    property string mark: "radio"
    property color swatch: "transparent"
    signal activated

    radius: 10
    height: subtitle !== "" ? 66 : 52
    // A full-width row zooms less than a tile, so it stays inside the sheet.
    scale: focused ? 1.02 : 1.0

    Rectangle {
        id: face
        anchors.fill: parent
        focus: true
        radius: 8
        color: row.focused ? AppContainer.colors.surfaceRaised : "transparent"
        Keys.onReturnPressed: row.activated()
        Keys.onEnterPressed: row.activated()
        Keys.onSpacePressed: row.activated()
        MouseArea {
            anchors.fill: parent
            onClicked: {
                face.forceActiveFocus();
                row.activated();
            }
        }

        Item {
            id: markArea
            x: 12
            width: 28
            height: parent.height
            // Radio mark.
            Rectangle {
                visible: row.mark === "radio"
                anchors.centerIn: parent
                width: 20
                height: 20
                radius: 10
                color: "transparent"
                border.width: 2
                border.color: row.selected ? AppContainer.colors.accent : AppContainer.colors.textSecondary
                Rectangle {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    radius: 5
                    visible: row.selected
                    color: AppContainer.colors.accent
                }
            }
            // Palette swatch, white ring when selected.
            Rectangle {
                visible: row.mark === "swatch"
                anchors.centerIn: parent
                width: 26
                height: 26
                radius: 13
                color: row.swatch
                border.width: row.selected ? 3 : 0
                border.color: "white"
            }
            // Check box.
            Rectangle {
                visible: row.mark === "check"
                anchors.centerIn: parent
                width: 20
                height: 20
                radius: 4
                color: row.selected ? AppContainer.colors.accent : "transparent"
                border.width: 2
                border.color: row.selected ? AppContainer.colors.accent : AppContainer.colors.textSecondary
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: row.selected
                    name: "check"
                    size: 16
                    color: "white"
                }
            }
        }

        Column {
            anchors.left: markArea.right
            anchors.leftMargin: 12
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                width: parent.width
                text: row.label
                color: AppContainer.colors.textPrimary
                font.pixelSize: 15
                font.weight: row.selected ? Font.DemiBold : Font.Normal
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: row.subtitle !== ""
                text: row.subtitle
                color: AppContainer.colors.textSecondary
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
        MaterialIcon {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            name: "check"
            size: 22
            visible: row.mark === "swatch" && row.selected
            color: AppContainer.colors.accent
        }
    }
}
