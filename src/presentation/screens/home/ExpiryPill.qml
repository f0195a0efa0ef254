import QtQuick
import Stellacast

// "Playlist Expiry: …" of the dashboard and rail layouts.
Rectangle {
    id: pill
    property string text
    property real scale_: 1

    implicitWidth: content.implicitWidth + 32 * scale_
    implicitHeight: label.implicitHeight + 16 * scale_
    radius: height / 2
    color: Qt.alpha(AppContainer.colors.accent, 0.18)
    border.width: 1
    border.color: AppContainer.colors.accent

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6 * pill.scale_
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "event"
            size: Math.round(16 * pill.scale_)
            color: AppContainer.colors.accent
        }
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            color: AppContainer.colors.textPrimary
            font.pixelSize: Math.round(13 * pill.scale_)
            font.weight: Font.DemiBold
        }
    }
}
