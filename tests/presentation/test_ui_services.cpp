#include <QCoro/QCoroTask>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWindow>

#include "core/utils/window_fullscreen_controller.h"
#include "presentation/services/app_dialogs.h"
#include "presentation/services/app_navigator.h"
#include "presentation/services/app_notices.h"
#include "presentation/widgets/fullscreen_shortcuts.h"
#include "test_main.h"

using namespace stellacast;
using namespace std::chrono_literals;

namespace {

// A window that records the key presses that reach it.
class KeyWindow : public QWindow {
public:
    QList<int> received;

protected:
    void keyPressEvent(QKeyEvent* event) override { received.append(event->key()); }
};

}  // namespace

class TestUiServices : public QObject {
    Q_OBJECT
private slots:
    void navigatorHandsTheResultToWhoeverPushed() {
        AppNavigator navigator;
        QSignalSpy pushes(&navigator, &AppNavigator::pushRequested);
        QSignalSpy pops(&navigator, &AppNavigator::popRequested);
        QCOMPARE(navigator.depth(), 1);

        auto outer = navigator.push("PlaylistsScreen", {{"openAddSheet", true}});
        auto inner = navigator.push("Other");
        QCOMPARE(navigator.depth(), 3);
        QCOMPARE(navigator.currentScreen(), QStringLiteral("Other"));
        QCOMPARE(pushes.count(), 2);
        QCOMPARE(pushes.first().at(1).toMap().value("openAddSheet"), QVariant(true));

        navigator.pop(QStringLiteral("picked"));
        QCOMPARE(QCoro::waitFor(inner), QVariant(QStringLiteral("picked")));
        QVERIFY(!outer.isReady());
        QVERIFY(navigator.back());  // the back action hands back no result
        QCOMPARE(QCoro::waitFor(outer), QVariant());
        QCOMPARE(pops.count(), 2);

        // The root screen stays.
        QVERIFY(!navigator.back());
        navigator.pop(1);
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(pops.count(), 2);
    }

    void closingTheNavigatorReleasesWaiters() {
        auto navigator = std::make_unique<AppNavigator>();
        auto waiting = navigator->push("PlaylistsScreen");
        navigator.reset();
        QCOMPARE(QCoro::waitFor(waiting), QVariant());
    }

    void noticesReplaceOrWait() {
        AppNotices notices;
        QCOMPARE(Notices::kDefaultDuration, 4000ms);
        notices.show("first", 60ms);
        QVERIFY(notices.isShowing());
        QCOMPARE(notices.text(), QStringLiteral("first"));
        notices.show("second", 60ms, /*clearPrevious=*/false);
        QCOMPARE(notices.text(), QStringLiteral("first"));
        QTRY_COMPARE_WITH_TIMEOUT(notices.text(), QStringLiteral("second"), 1000);
        QVERIFY(notices.isShowing());
        QTRY_VERIFY_WITH_TIMEOUT(!notices.isShowing(), 1000);

        notices.show("long", 10s);
        notices.show("waiting", 10s, false);
        notices.show("now", 60ms);  // replaces at once and drops the waiting one
        QCOMPARE(notices.text(), QStringLiteral("now"));
        QTRY_VERIFY_WITH_TIMEOUT(!notices.isShowing(), 1000);
        QCOMPARE(notices.text(), QStringLiteral("now"));
    }

    void dialogsAnswerInTurn() {
        AppDialogs dialogs;
        QVERIFY(!dialogs.isOpen());
        auto first = dialogs.confirm({"Exit", "Leave Tessaly Player?", "Exit"});
        auto second = dialogs.confirm({"Delete", "Delete this playlist?", "Delete"});
        QVERIFY(dialogs.isOpen());
        QCOMPARE(dialogs.title(), QStringLiteral("Exit"));
        QCOMPARE(dialogs.cancelLabel(), QStringLiteral("Cancel"));
        QCOMPARE(dialogs.confirmLabel(), QStringLiteral("Exit"));

        dialogs.answer(false);  // dismissed
        QCOMPARE(dialogs.title(), QStringLiteral("Delete"));
        QCOMPARE(QCoro::waitFor(first), false);
        dialogs.answer(true);
        QCOMPARE(QCoro::waitFor(second), true);
        QVERIFY(!dialogs.isOpen());
        dialogs.answer(true);  // nothing open: ignored
    }

    void dialogsGoneAnswerNo() {
        auto dialogs = std::make_unique<AppDialogs>();
        auto asked = dialogs->confirm({"Exit", "Leave?", "Exit"});
        dialogs.reset();
        QCOMPARE(QCoro::waitFor(asked), false);
    }

    void fullscreenKeys_data() {
        QTest::addColumn<bool>("fullscreenBefore");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("reachesScreen");
        QTest::addColumn<bool>("fullscreenAfter");
        QTest::newRow("F11 enters") << false << int(Qt::Key_F11) << false << true;
        QTest::newRow("F11 leaves") << true << int(Qt::Key_F11) << false << false;
        QTest::newRow("Escape in a window passes on")
            << false << int(Qt::Key_Escape) << true << false;
        QTest::newRow("Escape leaves fullscreen") << true << int(Qt::Key_Escape) << false << false;
        QTest::newRow("other keys pass on") << true << int(Qt::Key_Left) << true << true;
        QTest::newRow("enter passes on") << false << int(Qt::Key_Return) << true << false;
    }
    void fullscreenKeys() {
        QFETCH(bool, fullscreenBefore);
        QFETCH(int, key);
        QFETCH(bool, reachesScreen);
        QFETCH(bool, fullscreenAfter);

        KeyWindow window;
        window.resize(320, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowFullscreenController controller;
        controller.init(&window);
        QVERIFY(!controller.isFullscreen());
        if (fullscreenBefore) QCoro::waitFor(controller.setFullscreen(true));
        QCOMPARE(window.visibility(), fullscreenBefore ? QWindow::FullScreen : QWindow::Windowed);

        FullscreenShortcuts shortcuts;
        shortcuts.setWindow(&window);
        shortcuts.setController(&controller);
        QSignalSpy changes(&controller, &WindowFullscreenController::fullscreenChanged);
        QTest::keyClick(&window, Qt::Key(key));
        QCOMPARE(window.received.contains(key), reachesScreen);
        if (fullscreenAfter != fullscreenBefore) QTRY_COMPARE(changes.count(), 1);
        QCOMPARE(controller.isFullscreen(), fullscreenAfter);
        QTRY_COMPARE(window.visibility() == QWindow::FullScreen, fullscreenAfter);
    }

    void f11TwiceReturnsToTheWindow() {
        KeyWindow window;
        window.resize(320, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowFullscreenController controller;
        controller.init(&window);
        FullscreenShortcuts shortcuts;
        shortcuts.setWindow(&window);
        shortcuts.setController(&controller);
        QTest::keyClick(&window, Qt::Key_F11);
        QTest::keyClick(&window, Qt::Key_F11);
        QTRY_COMPARE(window.visibility(), QWindow::Windowed);
        QVERIFY(!controller.isFullscreen());
        QVERIFY(window.received.isEmpty());
    }

    void heldDownKeysAreNotHandled() {
        WindowFullscreenController controller;
        FullscreenShortcuts shortcuts;
        shortcuts.setController(&controller);
        const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier, QString(), true);
        QVERIFY(!shortcuts.handleKeyPress(repeat));
        QVERIFY(!controller.isFullscreen());
    }

    void equalFlagDoesNothing() {
        WindowFullscreenController controller;
        QSignalSpy changes(&controller, &WindowFullscreenController::fullscreenChanged);
        QCoro::waitFor(controller.setFullscreen(false));
        QCOMPARE(changes.count(), 0);
        QCoro::waitFor(controller.toggle());  // no window yet: only the flag changes
        QVERIFY(controller.isFullscreen());
        QCOMPARE(changes.count(), 1);
    }
};

STELLACAST_TEST_MAIN(TestUiServices)
#include "test_ui_services.moc"
