import QtQuick
import QtQuick.Controls
import Stellacast

// The preview of the selected live channel: the mini player, the channel's name and group, and
// the "Fullscreen", "Favorite" and "EPG" buttons. The browser makes a new pane per selection.
FocusScope {
    id: pane
    required property ContentBrowserController browser
    required property var channel
    readonly property var colors: AppContainer.colors
    readonly property LivePreviewController preview: controller
    signal moveLeft

    function focusButtons() {
        fullscreenFrame.forceActiveFocus();
    }

    // A button of the pane: an icon and a label in a focus frame.
    component PaneButton: TvFocusHighlight {
        id: frame
        property string icon
        property string text
        property bool filled: false
        signal clicked
        signal leftPressed
        width: button.implicitWidth + 6
        height: 50
        radius: 8
        Button {
            id: button
            anchors.fill: parent
            focus: true
            leftPadding: 14
            rightPadding: 18
            onClicked: frame.clicked()
            Keys.onReturnPressed: frame.clicked()
            Keys.onEnterPressed: frame.clicked()
            Keys.onLeftPressed: event => {
                frame.leftPressed();
                event.accepted = false;
            }
            contentItem: Row {
                spacing: 8
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: frame.icon
                    size: 20
                    color: frame.filled ? "white" : AppContainer.colors.textPrimary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: frame.text
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: frame.filled ? "white" : AppContainer.colors.textPrimary
                }
            }
            background: Rectangle {
                implicitHeight: 44
                radius: 10
                color: frame.filled ? (button.down ? AppContainer.colors.accentDeep : AppContainer.colors.accent) : (button.down ? AppContainer.colors.surfaceRaised : "transparent")
                border.width: frame.filled ? 0 : 1
                border.color: AppContainer.colors.border
            }
        }
    }

    LivePreviewController {
        id: controller
        container: AppContainer
        browser: pane.browser
        channel: pane.channel
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 24
        radius: 12
        color: pane.colors.surface
        border.width: 1
        border.color: pane.colors.border

        InlineMiniPlayer {
            id: picture
            objectName: "miniPlayer"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 16
            height: Math.min(parent.height - 150, width * 9 / 16)
            mini: controller.miniPlayer
            showVideo: !controller.handedOff
            onTapped: controller.expandToFullscreen()
        }
        Column {
            id: names
            anchors.top: picture.bottom
            anchors.topMargin: 14
            anchors.left: picture.left
            anchors.right: picture.right
            spacing: 2
            Text {
                width: parent.width
                text: controller.name
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: pane.colors.textPrimary
                font.pixelSize: 20
                font.weight: Font.Bold
            }
            Text {
                width: parent.width
                visible: controller.groupName !== ""
                text: controller.groupName
                elide: Text.ElideRight
                maximumLineCount: 1
                color: pane.colors.textSecondary
                font.pixelSize: 14
            }
        }
        Row {
            anchors.top: names.bottom
            anchors.topMargin: 12
            anchors.left: picture.left
            spacing: 10

            PaneButton {
                id: fullscreenFrame
                objectName: "previewFullscreen"
                focus: true
                filled: true
                icon: "fullscreen"
                text: "Fullscreen"
                KeyNavigation.right: favoriteFrame
                onClicked: controller.expandToFullscreen()
                onLeftPressed: pane.moveLeft()
            }
            PaneButton {
                id: favoriteFrame
                objectName: "previewFavorite"
                icon: "favorite_border"
                text: "Favorite"
                KeyNavigation.left: fullscreenFrame
                KeyNavigation.right: epgFrame.visible ? epgFrame : null
                onClicked: controller.addFavorite()
            }
            PaneButton {
                id: epgFrame
                objectName: "previewEpg"
                visible: controller.showEpg
                icon: "calendar_month"
                text: "EPG"
                KeyNavigation.left: favoriteFrame
                onClicked: guideOpener.openSheet()
                GuideController {
                    id: guideOpener
                    container: AppContainer
                    channel: pane.channel
                }
            }
        }
    }
}
