import QtQuick
import Stellacast

// One glyph of the Material Icons font, named by its ligature ("live_tv", "search", ...).
Text {
    property string name
    property real size: 20
    text: name
    font.family: "Material Icons"
    font.pixelSize: size
    color: AppContainer.colors.textPrimary
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
