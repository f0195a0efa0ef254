import QtQuick
import QtQuick.Controls
import Stellacast

// Always shows the home screen; after its first frame the controller decides once whether the
// playlists screen opens on top.
FocusScope {
    id: shell

    HomeShellController {
        id: controller
        container: AppContainer
    }
    Component.onDestruction: controller.shown = false

    MainMenuScreen {
        anchors.fill: parent
        focus: true
        shown: shell.StackView.status === StackView.Active
        onOpenSection: category => controller.openSection(category)
    }

    Connections {
        id: firstFrame
        target: shell.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false;
            controller.firstFrameShown();
        }
    }
}
