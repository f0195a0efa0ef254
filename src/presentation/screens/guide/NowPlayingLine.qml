import QtQuick
import Stellacast

// The programme on air under a channel's name, with how far it has run. Shows nothing for a
// channel without a guide. Tapping it opens the guide sheet.
Item {
    id: line
    property var channel: ({})
    readonly property bool shown: guide.hasNow
    implicitHeight: shown ? 18 : 0
    visible: shown

    GuideController {
        id: guide
        container: AppContainer
        channel: line.channel
        onChannelChanged: loadNowPlaying()
        Component.onCompleted: loadNowPlaying()
    }

    Text {
        id: title
        width: parent.width
        text: guide.nowTitle
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: AppContainer.colors.textSecondary
        font.pixelSize: 11
    }
    Rectangle {
        anchors.top: title.bottom
        anchors.topMargin: 2
        width: parent.width
        height: 2
        radius: 1
        color: Qt.rgba(1, 1, 1, 0.12)
        Rectangle {
            width: parent.width * guide.nowProgress
            height: parent.height
            radius: 1
            color: AppContainer.colors.accent
        }
    }
    TapHandler {
        onTapped: guide.openSheet()
    }
}
