import QtQuick
import QtQuick.Controls
import Stellacast

// A button inside the focus frame that Enter/Return presses too: filled in the accent colour
// (or the danger colour), or outlined; with an optional icon and a spinner while busy.
TvFocusHighlight {
    id: frame
    property string text
    property string icon: ""
    property bool filled: true
    property bool danger: false
    property bool busy: false
    property bool buttonEnabled: true
    signal clicked

    radius: 10
    implicitWidth: label.implicitWidth + (icon ? 30 : 0) + 46
    implicitHeight: 50

    Button {
        id: button
        anchors.fill: parent
        focus: true
        enabled: frame.buttonEnabled && !frame.busy
        flat: true
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        onClicked: frame.clicked()
        Keys.onReturnPressed: if (enabled) frame.clicked()
        Keys.onEnterPressed: if (enabled) frame.clicked()
        background: Rectangle {
            radius: 10
            color: !frame.filled ? "transparent"
                 : frame.danger ? AppContainer.colors.danger : AppContainer.colors.accent
            border.width: frame.filled ? 0 : 1
            border.color: frame.danger ? AppContainer.colors.danger : AppContainer.colors.border
            opacity: button.enabled || frame.busy ? (button.down ? 0.8 : 1) : 0.5
        }
        contentItem: Item {
            Row {
                anchors.centerIn: parent
                spacing: 8
                visible: !frame.busy
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: frame.icon !== ""
                    name: frame.icon
                    size: 20
                    color: label.color
                }
                Text {
                    id: label
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, button.width - (frame.icon ? 60 : 24))
                    text: frame.text
                    elide: Text.ElideRight
                    color: frame.filled ? "white"
                         : frame.danger ? AppContainer.colors.danger
                                        : AppContainer.colors.textPrimary
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
            }
            AccentSpinner {
                anchors.centerIn: parent
                visible: frame.busy
                width: 22
                height: 22
                color: frame.filled ? "white" : AppContainer.colors.accent
            }
        }
    }
}
