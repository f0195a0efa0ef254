import QtQuick
import Stellacast

// The first screen: the logo, the name and a spinner, until the home shell takes its place.
Rectangle {
    id: splash

    color: AppContainer.colors.background

    SplashController {
        id: controller
        container: AppContainer
    }
    // The splash counts as seen from its first frame on.
    Connections {
        target: splash.Window.window
        enabled: splash.visible
        function onFrameSwapped() {
            controller.shown();
        }
    }

    Column {
        anchors.centerIn: parent
        AppLogo {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 88
            height: 88
        }
        Item {
            width: 1
            height: 16
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "TESSALY PLAYER"
            color: AppContainer.colors.textPrimary
            font.pixelSize: 22
            font.weight: Font.Bold
            font.letterSpacing: 4
        }
        Item {
            width: 1
            height: 32
        }
        AccentSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 28
            strokeWidth: 2.5
        }
    }
}
