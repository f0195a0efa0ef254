pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Stellacast

// The full player: the video filling the screen, the loading and buffering spinners, the
// offline view, and the overlay (top bar and bottom panel) that fades out 4 s after the last
// action. Every rule lives in PlayerScreenController and its PlayerSession.
FocusScope {
    id: screen
    objectName: "playerScreen"

    // The route's arguments.
    property var entry: ({})
    property var entries: []
    property QtObject engine: null
    property Item surface: null

    readonly property PlayerSession session: player.session
    readonly property bool controlsVisible: session.controlsVisible

    PlayerScreenController {
        id: player
        container: AppContainer
    }
    Component.onCompleted: player.start(entry, entries, engine, surface)

    // Hidden controls take no focus: keys then reach the video, which shows them first.
    onControlsVisibleChanged: {
        if (!controlsVisible && overlay.activeFocus)
            videoArea.forceActiveFocus();
    }
    Connections {
        target: screen.session
        function onChanged() {
            if (screen.session.errorText !== "" && !offline.activeFocus && !overlay.activeFocus)
                offline.forceActiveFocus();
        }
    }

    Keys.onEscapePressed: event => {
        player.back();
        event.accepted = true;
    }
    Keys.onBackPressed: event => {
        player.back();
        event.accepted = true;
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // The video: keys that no control took land here.
    FocusScope {
        id: videoArea
        objectName: "video"
        anchors.fill: parent
        focus: true
        activeFocusOnTab: true

        SurfaceHost {
            anchors.fill: parent
            surface: screen.session.surface
        }

        Keys.onPressed: event => {
            if (player.handleKey(event.key, PlayerScreenController.Video)) {
                event.accepted = true;
                return;
            }
            if (event.key === Qt.Key_Up) {
                topBar.focusFirst();
                event.accepted = true;
            } else if (event.key === Qt.Key_Down) {
                if (bottomPanel.visible && !player.isLive)
                    playPause.forceActiveFocus();
                else
                    topBar.focusFirst();
                event.accepted = true;
            }
        }
    }

    // A press anywhere that no visible button takes shows the controls.
    MouseArea {
        anchors.fill: parent
        onPressed: mouse => {
            player.pointerPressed();
            mouse.accepted = false;
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 14
        visible: screen.session.loading || (screen.session.errorText === "" && (screen.session.buffering || screen.session.reconnecting))
        AccentSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            strokeWidth: 4
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: screen.session.reconnecting
            width: reconnectLabel.implicitWidth + 24
            height: reconnectLabel.implicitHeight + 12
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.6)
            Text {
                id: reconnectLabel
                anchors.centerIn: parent
                text: screen.session.reconnectText
                color: "white"
                font.pixelSize: 15
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        visible: offline.visible
    }
    ChannelOfflineView {
        id: offline
        objectName: "offlineView"
        anchors.centerIn: parent
        width: Math.min(parent.width, 560)
        height: Math.min(parent.height, 360)
        visible: screen.session.errorText !== ""
        message: screen.session.errorText
        onRetry: screen.session.retry()
        Keys.onUpPressed: topBar.focusFirst()
    }

    Item {
        id: overlay
        anchors.fill: parent
        opacity: screen.controlsVisible ? 1 : 0
        enabled: screen.controlsVisible
        Behavior on opacity {
            NumberAnimation {
                duration: 220
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            height: 110
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: Qt.rgba(0, 0, 0, 0.7)
                }
                GradientStop {
                    position: 1
                    color: "transparent"
                }
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 170
            visible: bottomPanel.visible
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: "transparent"
                }
                GradientStop {
                    position: 1
                    color: Qt.rgba(0, 0, 0, 0.8)
                }
            }
        }

        // Top bar: back, name, favorite, then "Sync to live" or the track buttons, then
        // previous and next when there is a list to switch through.
        FocusScope {
            id: topBar
            objectName: "topBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 12
            height: 56

            readonly property var buttons: [backButton, favoriteButton, syncButton, audioButton, subtitleButton, previousButton, nextButton]
            function shown() {
                return buttons.filter(b => b.visible);
            }
            function focusFirst() {
                const list = shown();
                (list.length > 1 ? list[1] : list[0]).forceActiveFocus();
            }
            function move(from, step) {
                const list = shown();
                const i = list.indexOf(from);
                const next = list[Math.max(0, Math.min(list.length - 1, i + step))];
                next.forceActiveFocus();
            }
            function down() {
                if (bottomPanel.visible && !player.isLive)
                    playPause.forceActiveFocus();
                else
                    videoArea.forceActiveFocus();
            }

            PlayerIconButton {
                id: backButton
                objectName: "backButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                player: player
                icon: "arrow_back"
                tip: "Back"
                onClicked: player.back()
                onMoveRequested: step => topBar.move(backButton, step)
                onVerticalRequested: topBar.down()
            }
            Text {
                anchors.left: backButton.right
                anchors.leftMargin: 14
                anchors.right: actions.left
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                text: player.name
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.pixelSize: 20
                font.weight: Font.DemiBold
                style: Text.Raised
                styleColor: Qt.rgba(0, 0, 0, 0.5)
            }
            Row {
                id: actions
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                PlayerIconButton {
                    id: favoriteButton
                    objectName: "favoriteButton"
                    player: player
                    icon: "favorite_border"
                    tip: "Favorite"
                    onClicked: player.toggleFavorite()
                    onMoveRequested: step => topBar.move(favoriteButton, step)
                    onVerticalRequested: topBar.down()
                }
                PlayerIconButton {
                    id: syncButton
                    objectName: "syncButton"
                    visible: player.isLive
                    player: player
                    icon: "update"
                    tip: "Sync to live"
                    onClicked: player.syncToLive()
                    onMoveRequested: step => topBar.move(syncButton, step)
                    onVerticalRequested: topBar.down()
                }
                PlayerIconButton {
                    id: audioButton
                    objectName: "audioButton"
                    visible: !player.isLive
                    player: player
                    icon: "audiotrack"
                    tip: "Audio Track"
                    iconColor: player.audioAccent ? AppContainer.colors.accent : "white"
                    onClicked: screen.openPicker("audio")
                    onMoveRequested: step => topBar.move(audioButton, step)
                    onVerticalRequested: topBar.down()
                }
                PlayerIconButton {
                    id: subtitleButton
                    objectName: "subtitleButton"
                    visible: !player.isLive
                    player: player
                    icon: "subtitles"
                    tip: "Subtitle Track"
                    iconColor: player.subtitleAccent ? AppContainer.colors.accent : "white"
                    onClicked: screen.openPicker("subtitle")
                    onMoveRequested: step => topBar.move(subtitleButton, step)
                    onVerticalRequested: topBar.down()
                }
                PlayerIconButton {
                    id: previousButton
                    objectName: "previousButton"
                    visible: player.hasList
                    player: player
                    icon: "skip_previous"
                    tip: "Previous"
                    onClicked: player.switchChannel(-1)
                    onMoveRequested: step => topBar.move(previousButton, step)
                    onVerticalRequested: topBar.down()
                }
                PlayerIconButton {
                    id: nextButton
                    objectName: "nextButton"
                    visible: player.hasList
                    player: player
                    icon: "skip_next"
                    tip: "Next"
                    onClicked: player.switchChannel(1)
                    onMoveRequested: step => topBar.move(nextButton, step)
                    onVerticalRequested: topBar.down()
                }
            }
        }

        // Bottom panel: the live information, or play/pause, position, seek bar and length.
        FocusScope {
            id: bottomPanel
            objectName: "bottomPanel"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            height: player.isLive ? 96 : 60
            visible: player.showBottomPanel

            Rectangle {
                anchors.fill: parent
                visible: player.isLive
                radius: 12
                color: Qt.rgba(0, 0, 0, 0.55)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.08)

                EntryImage {
                    id: liveLogo
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    width: 56
                    height: 56
                    decodeWidth: 112
                    source: player.logoUrl
                    fallbackIcon: "live_tv"
                    radius: 6
                }
                Column {
                    anchors.left: liveLogo.right
                    anchors.leftMargin: 16
                    anchors.right: liveBadge.left
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        text: player.liveInfoLine
                        elide: Text.ElideRight
                        color: Qt.rgba(1, 1, 1, 0.7)
                        font.pixelSize: 13
                    }
                    Text {
                        width: parent.width
                        text: player.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: "white"
                        font.pixelSize: 22
                        font.weight: Font.Bold
                    }
                    Text {
                        text: "No Information"
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 13
                    }
                }
                Column {
                    id: liveBadge
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Row {
                        anchors.right: parent.right
                        spacing: 6
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 9
                            height: 9
                            radius: 4.5
                            color: "#e53935"
                        }
                        Text {
                            text: "LIVE"
                            color: "white"
                            font.pixelSize: 14
                            font.weight: Font.Bold
                        }
                    }
                    Text {
                        anchors.right: parent.right
                        visible: text !== ""
                        text: player.videoSizeText
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 12
                    }
                }
            }

            Item {
                anchors.fill: parent
                visible: !player.isLive

                PlayerIconButton {
                    id: playPause
                    objectName: "playPauseButton"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    player: player
                    icon: screen.session.playing ? "pause" : "play_arrow"
                    tip: screen.session.playing ? "Pause" : "Play"
                    onClicked: player.togglePlayback()
                    onMoveRequested: step => {
                        if (step > 0)
                            seekBar.forceActiveFocus();
                    }
                    onVerticalRequested: step => {
                        if (step < 0)
                            topBar.focusFirst();
                    }
                }
                Text {
                    id: positionLabel
                    anchors.left: playPause.right
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: player.positionText
                    color: "white"
                    font.pixelSize: 14
                }
                TvFocusHighlight {
                    id: seekFrame
                    anchors.left: positionLabel.right
                    anchors.leftMargin: 12
                    anchors.right: durationLabel.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    height: 40
                    radius: 20
                    scale: 1
                    Slider {
                        id: seekBar
                        objectName: "seekBar"
                        anchors.fill: parent
                        focus: true
                        from: 0
                        to: player.seekMax
                        live: true
                        Binding on value {
                            when: !seekBar.pressed
                            value: player.seekValue
                        }
                        onMoved: player.seekTo(value)
                        Keys.onPressed: event => {
                            if (player.handleKey(event.key, PlayerScreenController.SeekBar)) {
                                event.accepted = true;
                                return;
                            }
                            if (event.key === Qt.Key_Up) {
                                topBar.focusFirst();
                                event.accepted = true;
                            } else if (event.key === Qt.Key_Down) {
                                playPause.forceActiveFocus();
                                event.accepted = true;
                            }
                        }
                    }
                }
                Text {
                    id: durationLabel
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    text: player.durationText
                    color: "white"
                    font.pixelSize: 14
                }
            }
        }
    }

    // The track pickers are made when opened, so the screen itself opens quickly.
    function openPicker(kind) {
        player.openingPicker();
        pickerComponent.createObject(screen, {
            "audio": kind === "audio"
        });
    }
    Component {
        id: pickerComponent
        TrackPicker {
            property bool audio: true
            title: audio ? "Audio Track" : "Subtitle Track"
            returnFocus: audio ? audioButton : subtitleButton
            choices: audio ? player.audioChoices : player.subtitleChoices
            current: audio ? screen.session.audioTrack : screen.session.subtitleTrack
            onChosen: value => {
                if (audio)
                    player.chooseAudio(value);
                else
                    player.chooseSubtitle(value);
            }
            onClosed: destroy()
            Component.onCompleted: open()
        }
    }
}
