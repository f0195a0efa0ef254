import QtQuick
import QtQuick.Controls
import Stellacast

// The theme's outlined button: light label and a border line in the border colour.
Button {
    id: button
    readonly property var shapes: AppContainer.theme.shapes
    leftPadding: shapes.buttonPaddingHorizontal
    rightPadding: shapes.buttonPaddingHorizontal
    topPadding: shapes.buttonPaddingVertical
    bottomPadding: shapes.buttonPaddingVertical
    contentItem: Text {
        text: button.text
        font: button.font
        color: AppContainer.colors.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: button.enabled ? 1 : 0.5
    }
    background: Rectangle {
        implicitHeight: 44
        radius: button.shapes.buttonRadius
        color: button.down ? AppContainer.colors.surfaceRaised : "transparent"
        border.width: 1
        border.color: AppContainer.colors.border
    }
}
