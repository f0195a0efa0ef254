import QtQuick
import Stellacast

// The 16:9 mini player of the Live TV preview: the video (while shown here), a spinner while
// loading, the compact offline view, and a fullscreen badge. A tap anywhere runs `tapped`.
Rectangle {
    id: box
    required property MiniPlayerController mini
    property bool showVideo: true
    signal tapped

    radius: 10
    color: "black"
    clip: true

    SurfaceHost {
        anchors.fill: parent
        surface: box.mini.surface
        active: box.showVideo
    }
    TapHandler {
        onTapped: box.tapped()
    }
    AccentSpinner {
        anchors.centerIn: parent
        width: 36
        height: 36
        visible: box.mini.loading && box.mini.errorText === ""
    }
    ChannelOfflineView {
        id: offline
        objectName: "miniOfflineView"
        anchors.fill: parent
        compact: true
        visible: box.mini.errorText !== ""
        message: box.mini.errorText
        onRetry: box.mini.retry()
    }
    Rectangle {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        width: 30
        height: 30
        radius: 6
        color: Qt.rgba(0, 0, 0, 0.6)
        visible: box.mini.hasVideo && box.showVideo
        MaterialIcon {
            anchors.centerIn: parent
            name: "fullscreen"
            size: 20
            color: "white"
        }
    }
}
