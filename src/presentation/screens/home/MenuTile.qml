import QtQuick
import Stellacast

// One focusable entry of the home layouts: a tile, a list row or a round icon button. Enter,
// Return, Space or a click activates it.
TvFocusHighlight {
    id: tile
    property string icon
    property string label
    // A second line under the label (the dashboard's category counts).
    property string detail
    property real iconSize: 28
    property real labelSize: 14
    // Lines the label may wrap to before it is cut with an ellipsis.
    property int labelLines: 1
    // Icon beside the label instead of above it.
    property bool horizontal: false
    property color fill: AppContainer.colors.surfaceRaised
    property color fillEnd: fill
    property color textColor: AppContainer.colors.textPrimary
    signal activated

    radius: 14

    Rectangle {
        id: face
        anchors.fill: parent
        focus: true
        radius: tile.frameRadius > 3 ? tile.frameRadius - 3 : 0
        border.width: 1
        border.color: Qt.alpha(AppContainer.colors.border, 0.6)
        gradient: Gradient {
            GradientStop {
                position: 0
                color: tile.fill
            }
            GradientStop {
                position: 1
                color: tile.fillEnd
            }
        }
        Keys.onReturnPressed: tile.activated()
        Keys.onEnterPressed: tile.activated()
        Keys.onSpacePressed: tile.activated()

        MouseArea {
            anchors.fill: parent
            onClicked: {
                face.forceActiveFocus();
                tile.activated();
            }
        }

        Column {
            visible: !tile.horizontal
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: Math.max(2, tile.labelSize * 0.4)
            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: tile.icon
                size: tile.iconSize
                color: tile.textColor
                visible: tile.icon !== ""
            }
            Text {
                width: parent.width
                visible: tile.label !== ""
                text: tile.label
                color: tile.textColor
                font.pixelSize: tile.labelSize
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: tile.labelLines > 1 ? Text.Wrap : Text.NoWrap
                maximumLineCount: tile.labelLines
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: tile.detail !== ""
                text: tile.detail
                color: Qt.alpha(tile.textColor, 0.75)
                font.pixelSize: Math.max(10, tile.labelSize * 0.7)
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
        }
        Row {
            visible: tile.horizontal
            anchors.verticalCenter: parent.verticalCenter
            x: 14
            width: parent.width - 28
            spacing: 10
            MaterialIcon {
                id: rowIcon
                anchors.verticalCenter: parent.verticalCenter
                name: tile.icon
                size: tile.iconSize
                color: tile.textColor
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - rowIcon.width - parent.spacing
                text: tile.label
                color: tile.textColor
                font.pixelSize: tile.labelSize
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
    }
}
