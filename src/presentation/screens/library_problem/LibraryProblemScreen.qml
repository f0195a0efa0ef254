import QtQuick
import QtQuick.Controls
import Stellacast

// The root screen, instead of the home shell, when the library file cannot be opened: the file,
// the reason, and the two ways on. The controller decides; this view only lays out and forwards
// the choice.
FocusScope {
    id: screen
    property string path
    property string reason
    readonly property AppColors colors: AppContainer.colors

    LibraryProblemController {
        id: controller
        container: AppContainer
        onQuitRequested: Qt.quit()
    }

    Rectangle {
        anchors.fill: parent
        color: screen.colors.background
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 80, 760)
        spacing: 18

        Text {
            width: parent.width
            text: "Your library could not be opened"
            color: screen.colors.textPrimary
            font.pixelSize: 28
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: screen.path
            color: screen.colors.textPrimary
            font.pixelSize: 16
            wrapMode: Text.WrapAnywhere
        }
        Text {
            width: parent.width
            text: screen.reason
            color: screen.colors.textSecondary
            font.pixelSize: 16
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            text: "You can keep the damaged file aside (it is renamed, not deleted) and start with an empty library, or quit and look at it first."
            color: screen.colors.textSecondary
            font.pixelSize: 16
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            visible: controller.actionError !== ""
            text: controller.actionError
            color: screen.colors.danger
            font.pixelSize: 16
            wrapMode: Text.Wrap
        }
        Row {
            spacing: 16
            TvFocusHighlight {
                id: keepAside
                width: keepAsideButton.implicitWidth
                height: 48
                radius: 10
                focus: true
                KeyNavigation.right: quit
                FilledButton {
                    id: keepAsideButton
                    anchors.fill: parent
                    focus: true
                    enabled: !controller.busy
                    text: "Keep it aside and start empty"
                    onClicked: controller.startWithEmptyLibrary()
                    Keys.onReturnPressed: clicked()
                }
            }
            TvFocusHighlight {
                id: quit
                width: quitButton.implicitWidth
                height: 48
                radius: 10
                KeyNavigation.left: keepAside
                OutlinedButton {
                    id: quitButton
                    anchors.fill: parent
                    focus: true
                    text: "Quit"
                    onClicked: controller.quit()
                    Keys.onReturnPressed: clicked()
                }
            }
        }
    }
}
