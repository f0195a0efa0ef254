import QtQuick
import Stellacast

// The device's identifier and key; hidden until the identifier is known.
Rectangle {
    id: box
    required property DeviceInfo device
    property real scale_: 1
    readonly property real pad: 12 * scale_

    visible: device.known
    implicitWidth: Math.max(idText.implicitWidth, keyText.implicitWidth) + 2 * pad
    implicitHeight: lines.implicitHeight + 2 * pad * 0.7
    radius: 12 * scale_
    color: Qt.alpha(AppContainer.colors.surfaceRaised, 0.9)
    border.width: 1
    border.color: AppContainer.colors.border

    Column {
        id: lines
        x: box.pad
        anchors.verticalCenter: parent.verticalCenter
        width: box.width - 2 * box.pad
        spacing: 2 * box.scale_
        Text {
            id: idText
            width: parent.width
            text: "Device ID: " + box.device.deviceId
            color: AppContainer.colors.textPrimary
            font.pixelSize: Math.round(13 * box.scale_)
            elide: Text.ElideRight
        }
        Text {
            id: keyText
            width: parent.width
            text: "Device Key: " + box.device.deviceKey
            color: AppContainer.colors.textSecondary
            font.pixelSize: Math.round(13 * box.scale_)
            elide: Text.ElideRight
        }
    }
}
