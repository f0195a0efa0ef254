import QtQuick
import Stellacast

// The error view of a stream that cannot play: a crossed-out television, "Channel Offline", the
// message and a Retry button. The compact form sits inside the mini player.
FocusScope {
    id: view
    property string message
    property bool compact: false
    signal retry

    readonly property int pad: compact ? 12 : 24

    Column {
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 2 * view.pad)
        spacing: view.compact ? 6 : 12

        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "tv_off"
            size: view.compact ? 34 : 56
            color: AppContainer.colors.textSecondary
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Channel Offline"
            color: AppContainer.colors.textPrimary
            font.pixelSize: view.compact ? 13 : 20
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: view.message
            wrapMode: Text.Wrap
            maximumLineCount: view.compact ? 4 : 8
            elide: Text.ElideRight
            color: AppContainer.colors.textSecondary
            font.pixelSize: view.compact ? 11 : 13
        }
        TvFocusHighlight {
            anchors.horizontalCenter: parent.horizontalCenter
            width: retryButton.implicitWidth + 6
            height: (view.compact ? 34 : 44) + 6
            radius: 8
            focus: true
            OutlinedButton {
                id: retryButton
                objectName: "retryButton"
                anchors.fill: parent
                focus: true
                text: "Retry"
                font.pixelSize: view.compact ? 12 : 14
                contentItem: Row {
                    spacing: 6
                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "refresh"
                        size: view.compact ? 14 : 18
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: retryButton.text
                        font: retryButton.font
                        color: AppContainer.colors.textPrimary
                    }
                }
                onClicked: view.retry()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
    }
}
