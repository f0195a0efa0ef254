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
    // 0 without focus, 1 with it, eased between the two: the zoom, the glow and the frame follow.
    property real focusLook: focused ? 1 : 0
    Behavior on focusLook {
        NumberAnimation {
            duration: 120
            easing.type: Easing.OutCubic
        }
    }
    scale: 1 + 0.06 * focusLook

    // The glow and the frame are made only around the focused item, and while they fade out:
    // most tiles and rows never have focus, and a list scrolled with the keys makes rows fast.
    Loader {
        anchors.fill: parent
        anchors.margins: -1  // the glow's spread
        active: highlight.focusLook > 0
        sourceComponent: RectangularGlow {
            glowRadius: 16
            spread: 0
            color: Qt.rgba(1, 1, 1, 0.4)
            cornerRadius: highlight.frameRadius + 1 + glowRadius
            opacity: highlight.focusLook
        }
    }

    Item {
        id: body
        anchors.fill: parent
        anchors.margins: 3
    }

    Loader {
        anchors.fill: parent
        active: highlight.focusLook > 0
        sourceComponent: Rectangle {
            radius: highlight.frameRadius
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(1, 1, 1, highlight.focusLook)
        }
    }
}
