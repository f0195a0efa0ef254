import QtQuick
import QtQuick.Controls
import Stellacast

// The theme's filled button: accent background, white label of weight 600, radius 10.
Button {
    id: button
    readonly property var shapes: AppContainer.theme.shapes
    // Drawn in the warning colour (deleting, removing).
    property bool danger: false
    leftPadding: shapes.buttonPaddingHorizontal
    rightPadding: shapes.buttonPaddingHorizontal
    topPadding: shapes.buttonPaddingVertical
    bottomPadding: shapes.buttonPaddingVertical
    font.weight: shapes.filledLabelWeight
    contentItem: Text {
        text: button.text
        font: button.font
        color: "white"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        opacity: button.enabled ? 1 : 0.5
    }
    background: Rectangle {
        implicitHeight: 44
        radius: button.shapes.buttonRadius
        color: button.danger ? (button.down ? Qt.darker(AppContainer.colors.danger, 1.2)
                                            : AppContainer.colors.danger)
                             : button.down ? AppContainer.colors.accentDeep
                                           : AppContainer.colors.accent
        opacity: button.enabled ? 1 : 0.5
    }
}
