import QtQuick
import QtQuick.Shapes
import Stellacast

// A loading placeholder: a box in the raised-surface colour with a light band sweeping from
// left to right every 1400 ms.
Item {
    id: box

    property real radius: 0
    property real phase: 0  // 0..1, the sweep's position
    readonly property color baseColor: AppContainer.colors.surfaceRaised
    readonly property real r: Math.max(0, Math.min(radius, width / 2, height / 2))

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 1400
        loops: Animation.Infinite
        running: box.visible
    }

    // The band's light middle is translucent: it lies over the box's own colour.
    Rectangle {
        anchors.fill: parent
        radius: box.r
        color: box.baseColor
    }

    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeWidth: -1
            // The gradient spans from alignment 3v-1 to 3v (-1 is the left edge, +1 the
            // right) and keeps its end colours beyond that.
            fillGradient: LinearGradient {
                x1: box.width * 1.5 * box.phase
                y1: 0
                x2: box.width * (1.5 * box.phase + 0.5)
                y2: 0
                spread: ShapeGradient.PadSpread
                GradientStop {
                    position: 0.35
                    color: box.baseColor
                }
                GradientStop {
                    position: 0.5
                    color: Qt.rgba(1, 1, 1, 0.24)
                }
                GradientStop {
                    position: 0.65
                    color: box.baseColor
                }
            }
            startX: box.r
            startY: 0
            PathLine {
                x: box.width - box.r
                y: 0
            }
            PathArc {
                x: box.width
                y: box.r
                radiusX: box.r
                radiusY: box.r
            }
            PathLine {
                x: box.width
                y: box.height - box.r
            }
            PathArc {
                x: box.width - box.r
                y: box.height
                radiusX: box.r
                radiusY: box.r
            }
            PathLine {
                x: box.r
                y: box.height
            }
            PathArc {
                x: 0
                y: box.height - box.r
                radiusX: box.r
                radiusY: box.r
            }
            PathLine {
                x: 0
                y: box.r
            }
            PathArc {
                x: box.r
                y: 0
                radiusX: box.r
                radiusY: box.r
            }
        }
    }
}
