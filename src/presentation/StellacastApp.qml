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

    // The one stack of screens is the navigator's; the StackView below only draws it.
    AppNavigator {
        id: navigator
        onPushRequested: (view, properties) => stack.push(view, properties)
        onPopRequested: stack.pop()
        onRootReplaced: (view, properties) => stack.replace(null, view, properties)
    }
    AppNotices {
        id: notices
    }
    AppDialogs {
        id: dialogs
    }
    AppSheets {
        id: sheets
    }
    FullscreenShortcuts {
        window: root
        controller: AppContainer.fullscreen
    }
    Component.onCompleted: {
        AppContainer.setUiServices(navigator, notices, dialogs, sheets);
        stack.push(navigator.rootView);
    }

    StackView {
        id: stack
        anchors.fill: parent
        focus: sheets.count === 0
        // The screen on top takes the keys, also when it comes back after a pop; a focus scope
        // hands them on to the control it focused last.
        onCurrentItemChanged: if (currentItem)
            currentItem.forceActiveFocus()
        // The back action closes the topmost sheet, else the top screen; keys the screens did
        // not use arrive here.
        Keys.onEscapePressed: event => event.accepted = AppContainer.back()
        Keys.onBackPressed: event => event.accepted = AppContainer.back()
    }

    SheetHost {
        sheets: sheets
        anchors.fill: parent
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
