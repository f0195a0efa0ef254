pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Stellacast

// The app root: the Material dark theme in the current palette's colours, the stack of screens
// and the UI services that controllers use to reach the screen.
ApplicationWindow {
    id: root

    readonly property AppColors colors: AppContainer.colors

    width: 1280
    height: 720
    minimumWidth: 800
    minimumHeight: 480
    visible: true
    title: "Tessaly Player"
    color: colors.background
    font.family: AppContainer.theme.shapes.fontFamily

    Material.theme: Material.Dark
    Material.primary: colors.accent
    Material.accent: colors.accent
    Material.background: colors.background
    Material.foreground: colors.textPrimary

    AppNavigator {
        id: navigator
        onPushRequested: (screen, args) => stack.push(root.screens[screen], args)
        onPopRequested: stack.pop()
    }
    AppNotices {
        id: notices
    }
    AppDialogs {
        id: dialogs
    }
    FullscreenShortcuts {
        window: root
        controller: AppContainer.fullscreen
    }
    Component.onCompleted: AppContainer.setUiServices(navigator, notices, dialogs)

    // Screens that controllers open by name.
    readonly property var screens: ({
            "PlaylistsScreen": playlistsScreen
        })
    Component {
        id: playlistsScreen
        PlaylistsScreen {}
    }
    Component {
        id: homeShell
        HomeShell {}
    }

    StackView {
        id: stack
        anchors.fill: parent
        focus: true
        initialItem: SplashScreen {
            onFinished: stack.replace(null, homeShell)
        }
        // The back action closes the top screen; keys the screens did not use arrive here.
        Keys.onEscapePressed: event => event.accepted = navigator.back()
        Keys.onBackPressed: event => event.accepted = navigator.back()
    }

    // A library file that cannot be opened is shown as such, never as a fresh install.
    LibraryProblemController {
        id: library
        container: AppContainer
        onQuitRequested: Qt.quit()
        Component.onCompleted: check()
    }
    LibraryProblemScreen {
        id: libraryProblem
        anchors.fill: parent
        visible: library.damaged
        controller: library
        onVisibleChanged: if (visible)
            forceActiveFocus()
    }

    NoticeBar {
        notices: notices
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
    ConfirmDialog {
        dialogs: dialogs
    }
}
