import QtQuick
import QtQuick.Controls
import Stellacast

// Shown over everything when the library file cannot be opened: the file, the reason, and the
// two ways on. The controller decides; this view only lays out and forwards the choice.
FocusScope {
    id: screen
    required property LibraryProblemController controller
    readonly property AppColors colors: AppContainer.colors

    Rectangle {
        anchors.fill: parent
        color: screen.colors.background
        // Nothing underneath takes clicks while the library is in question.
        MouseArea {
            anchors.fill: parent
        }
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
            text: screen.controller.path
            color: screen.colors.textPrimary
            font.pixelSize: 16
            wrapMode: Text.WrapAnywhere
        }
        Text {
            width: parent.width
            text: screen.controller.reason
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
            visible: screen.controller.actionError !== ""
            text: screen.controller.actionError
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
                    enabled: !screen.controller.busy
                    text: "Keep it aside and start empty"
                    onClicked: screen.controller.startWithEmptyLibrary()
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
                    onClicked: screen.controller.quit()
                    Keys.onReturnPressed: clicked()
                }
            }
        }
    }
}
