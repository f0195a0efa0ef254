import QtQuick
import QtQuick.Shapes
import Stellacast

// A circular progress indicator: an arc in the accent colour turning around its centre.
Item {
    id: spinner
    property real strokeWidth: 2.5
    property color color: AppContainer.colors.accent
    implicitWidth: 28
    implicitHeight: 28

    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            strokeColor: spinner.color
            strokeWidth: spinner.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: (spinner.width - spinner.strokeWidth) / 2
                radiusY: (spinner.height - spinner.strokeWidth) / 2
                startAngle: -90
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1200
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}
