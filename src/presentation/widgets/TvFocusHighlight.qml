import QtQuick
import Qt5Compat.GraphicalEffects
import Stellacast

// A focusable frame around a tile or row: white border, soft white glow and a slight zoom
// while focus is inside it. Put the focusable control inside with `focus: true`; the frame
// follows the focus as arrow keys move it between tiles.
FocusScope {
    id: highlight
    objectName: "TvFocusHighlight"

    property real radius: 0
    property bool circle: false
    default property alias content: body.data
    readonly property bool focused: activeFocus
    readonly property real frameRadius: circle ? Math.min(width, height) / 2 : radius

    implicitWidth: body.childrenRect.width + 6
    implicitHeight: body.childrenRect.height + 6
    scale: focused ? 1.06 : 1.0
    Behavior on scale {
        NumberAnimation {
            duration: 120
            easing.type: Easing.OutCubic
        }
    }

    RectangularGlow {
        anchors.fill: parent
        anchors.margins: -1  // the glow's spread
        glowRadius: 16
        spread: 0
        color: Qt.rgba(1, 1, 1, 0.4)
        cornerRadius: highlight.frameRadius + 1 + glowRadius
        opacity: highlight.focused ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: 120
            }
        }
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: 3
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: highlight.frameRadius
        color: "transparent"
        border.width: 3
        border.color: highlight.focused ? "white" : "transparent"
        Behavior on border.color {
            ColorAnimation {
                duration: 120
            }
        }
    }
}
