import QtQuick
import Stellacast

// The clock card of the home layouts: the date, the time and, in the classic layout, the
// playlist's expiry line.
Rectangle {
    id: card
    property string dateLine
    property string timeLine
    property string extraLine
    property real scale_: 1
    readonly property real pad: 14 * scale_

    implicitWidth: Math.max(dateText.implicitWidth, timeText.implicitWidth,
                            extraText.visible ? extraText.implicitWidth : 0) + 2 * pad
    implicitHeight: lines.implicitHeight + 2 * pad * 0.7
    radius: 12 * scale_
    color: Qt.alpha(AppContainer.colors.surfaceRaised, 0.9)
    border.width: 1
    border.color: AppContainer.colors.border

    Column {
        id: lines
        anchors.centerIn: parent
        spacing: 2 * card.scale_
        Text {
            id: timeText
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.timeLine
            color: AppContainer.colors.textPrimary
            font.pixelSize: Math.round(24 * card.scale_)
            font.weight: Font.Bold
        }
        Text {
            id: dateText
            anchors.horizontalCenter: parent.horizontalCenter
            text: card.dateLine
            color: AppContainer.colors.textSecondary
            font.pixelSize: Math.round(13 * card.scale_)
        }
        Text {
            id: extraText
            anchors.horizontalCenter: parent.horizontalCenter
            visible: card.extraLine !== ""
            text: card.extraLine
            color: AppContainer.colors.warning
            font.pixelSize: Math.round(12 * card.scale_)
        }
    }
}
