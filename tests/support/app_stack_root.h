#pragma once

#include <QByteArray>

namespace stellacast::test {

// A QML root like the app's: the navigator's stack over a Live TV browser, with the real UI
// services, notices and dialogs. `immediate`: pushes and pops without the slide transition
// (benchmarks time the screens, not the animation).
inline QByteArray appStackRoot(bool immediate = false) {
    const QByteArray pushHow = immediate ? ", StackView.Immediate" : "";
    const QByteArray popHow = immediate ? "StackView.Immediate" : "";
    return R"(
import QtQuick
import QtQuick.Controls
import Stellacast
Rectangle {
    color: "black"
    AppNavigator {
        id: navigator
        onPushRequested: (view, properties) => stack.push(view, properties)" +
           pushHow + R"()
        onPopRequested: stack.pop()" + popHow + R"()
    }
    AppNotices { id: notices }
    AppDialogs { id: dialogs }
    AppSheets { id: sheets }
    Component.onCompleted: AppContainer.setUiServices(navigator, notices, dialogs, sheets)
    StackView {
        id: stack
        anchors.fill: parent
        focus: true
        initialItem: ContentBrowserScreen { focus: true; category: "live" }
        Keys.onEscapePressed: event => event.accepted = AppContainer.back()
    }
    NoticeBar {
        notices: notices
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
    ConfirmDialog { dialogs: dialogs }
}
)";
}

}  // namespace stellacast::test
