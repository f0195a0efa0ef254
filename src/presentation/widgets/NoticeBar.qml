import QtQuick
import Stellacast

// The notice line at the bottom of the window.
Item {
    id: bar
    required property AppNotices notices
    height: 64
    visible: opacity > 0
    opacity: notices.showing ? 1 : 0
    Behavior on opacity {
        NumberAnimation {
            duration: 150
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(label.implicitWidth + 48, bar.width - 32)
        height: label.implicitHeight + 24
        radius: 8
        color: AppContainer.colors.surfaceRaised
        border.color: AppContainer.colors.border
        Text {
            id: label
            anchors.centerIn: parent
            width: Math.min(implicitWidth, bar.width - 80)
            text: bar.notices.text
            color: AppContainer.colors.textPrimary
            font.pixelSize: 14
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
