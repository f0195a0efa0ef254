/*
 * Tests the UI services that screens reach through coroutine results. AppNavigator keeps a stack
 * of routes above a root, and push returns a task that completes with the value given to pop;
 * AppSheets does the same for stacked sheets. AppNotices shows timed notices that either replace
 * the current one or queue behind it. AppDialogs answers confirm questions one at a time by
 * question id. FullscreenShortcuts intercepts F11 and Escape on a window and drives a
 * WindowFullscreenController, and destroying a service completes its pending tasks with an empty
 * or negative answer.
 */
#include <QFile>
#include <QMetaEnum>
#include <QCoro/QCoroTask>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWindow>

#include "await_task.h"
#include "core/utils/window_fullscreen_controller.h"
#include "presentation/services/app_dialogs.h"
#include "presentation/services/app_navigator.h"
#include "presentation/services/app_sheets.h"
#include "presentation/services/app_notices.h"
#include "presentation/widgets/fullscreen_shortcuts.h"
#include "test_main.h"

using namespace stellacast;
using namespace std::chrono_literals;

namespace {

// A window that records the key presses that reach it.
class KeyWindow : public QWindow {
public:
    // Keys in order of arrival; a key swallowed by the shortcuts never appears here.
    QList<int> received;

protected:
    void keyPressEvent(QKeyEvent* event) override { received.append(event->key()); }
};

}  // namespace

class TestUiServices : public QObject {
    Q_OBJECT
private slots:
    // The navigator starts with the splash screen as its one root entry, so depth is 1 before
    // anything is pushed.
    void navigatorHandsTheResultToWhoeverPushed() {
        AppNavigator navigator;
        QSignalSpy pushes(&navigator, &AppNavigator::pushRequested);
        QSignalSpy pops(&navigator, &AppNavigator::popRequested);
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.current().screen(), Screen::Splash);
        QCOMPARE(navigator.rootView(), QUrl("qrc:/Stellacast/SplashScreen.qml"));

        // Each push emits pushRequested with the view URL and the route's properties;
        // Route::playlists(true) carries openAddSheet as true.
        auto outer = navigator.push(Route::playlists(true));
        auto inner = navigator.push(Route::home());
        QCOMPARE(navigator.depth(), 3);
        QCOMPARE(navigator.currentScreen(), QStringLiteral("Home"));
        QCOMPARE(pushes.count(), 2);
        QCOMPARE(pushes.first().at(0).toUrl(), QUrl("qrc:/Stellacast/PlaylistsScreen.qml"));
        QCOMPARE(pushes.first().at(1).toMap().value("openAddSheet"), QVariant(true));

        // pop completes only the topmost task, inner, with its value; outer stays pending until
        // its own screen closes.
        navigator.pop(QStringLiteral("picked"));
        QCOMPARE(test::awaitTask(inner), QVariant(QStringLiteral("picked")));
        QVERIFY(!outer.isReady());
        // back() closes the top screen like pop() without a value, so outer completes with an
        // empty QVariant.
        QVERIFY(navigator.back());  // the back action hands back no result
        QCOMPARE(test::awaitTask(outer), QVariant());
        QCOMPARE(pops.count(), 2);

        // The root screen stays.
        QVERIFY(!navigator.back());
        // At the root, back() returns false and pop(1) leaves the stack alone and emits nothing,
        // so pops stays at 2.
        navigator.pop(1);
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(pops.count(), 2);
    }

    // The splash giving way to the home shell: the whole stack is replaced, and whoever waited
    // for a screen on it learns that it closed without a result.
    void replacingTheRootClosesTheStack() {
        AppNavigator navigator;
        QSignalSpy replaced(&navigator, &AppNavigator::rootReplaced);
        auto waiting = navigator.push(Route::playlists());
        // replaceRoot completes every pending push with an empty result, leaves only the new root,
        // and emits rootReplaced once with its view.
        navigator.replaceRoot(Route::home());
        QCOMPARE(test::awaitTask(waiting), QVariant());
        QCOMPARE(navigator.depth(), 1);
        QCOMPARE(navigator.current().screen(), Screen::Home);
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(replaced.first().at(0).toUrl(), QUrl("qrc:/Stellacast/HomeShell.qml"));
    }

    // Every screen has a view file in the module, so a route never points at nothing.
    void everyRouteHasAView() {
        // Walks every Screen enumerator through its meta-enum, so a new screen is checked without
        // touching this test; each route's name must equal its enumerator's key.
        const QMetaEnum screens = QMetaEnum::fromType<Screens::Screen>();
        for (int i = 0; i < screens.keyCount(); ++i) {
            const Route route = Route::of(Screen(screens.value(i)));
            QCOMPARE(route.name(), QString::fromLatin1(screens.key(i)));
            // Swapping "qrc:" for ":" turns the view URL into a resource path QFile can test.
            const QString file = route.view().toString().replace("qrc:", ":");
            QVERIFY2(QFile::exists(file), qPrintable(file));
        }
    }

    void closingTheNavigatorReleasesWaiters() {
        auto navigator = std::make_unique<AppNavigator>();
        auto waiting = navigator->push(Route::playlists());
        // Destroying the navigator completes a still-pending push with an empty result, so
        // awaiting it never hangs.
        navigator.reset();
        QCOMPARE(test::awaitTask(waiting), QVariant());
    }

    // Sheets open above each other, and close and back answer the top one. After closing, view()
    // and properties() describe the sheet now on top, here the playlists sheet with openAddSheet
    // set.
    void sheetsAnswerTopmostFirst() {
        AppSheets sheets;
        auto lower = sheets.open(Route::playlists(true));
        auto upper = sheets.open(Route::home());
        QCOMPARE(sheets.openCount(), 2);
        QCOMPARE(sheets.view(), QUrl("qrc:/Stellacast/HomeShell.qml"));
        sheets.close(QStringLiteral("chosen"));
        QCOMPARE(test::awaitTask(upper), QVariant(QStringLiteral("chosen")));
        QCOMPARE(sheets.properties().value("openAddSheet"), QVariant(true));
        QVERIFY(sheets.back());  // dismissed: no result
        QCOMPARE(test::awaitTask(lower), QVariant());
        QVERIFY(!sheets.back());
        // As with the navigator, deleting AppSheets answers each open sheet with an empty result.
        auto gone = std::make_unique<AppSheets>();
        auto unanswered = gone->open(Route::playlists());
        gone.reset();
        QCOMPARE(test::awaitTask(unanswered), QVariant());
    }

    void noticesReplaceOrWait() {
        AppNotices notices;
        // Notices shown without a duration last 4000 ms.
        QCOMPARE(Notices::kDefaultDuration, 4000ms);
        // Durations of 60 ms keep the test short. With clearPrevious false, "second" waits until
        // "first" expires, so the text stays "first" until then.
        notices.show("first", 60ms);
        QVERIFY(notices.isShowing());
        QCOMPARE(notices.text(), QStringLiteral("first"));
        notices.show("second", 60ms, /*clearPrevious=*/false);
        QCOMPARE(notices.text(), QStringLiteral("first"));
        QTRY_COMPARE_WITH_TIMEOUT(notices.text(), QStringLiteral("second"), 1000);
        QVERIFY(notices.isShowing());
        // After the queued notice's own 60 ms, nothing is showing.
        QTRY_VERIFY_WITH_TIMEOUT(!notices.isShowing(), 1000);

        notices.show("long", 10s);
        notices.show("waiting", 10s, false);
        notices.show("now", 60ms);  // replaces at once and drops the waiting one
        QCOMPARE(notices.text(), QStringLiteral("now"));
        QTRY_VERIFY_WITH_TIMEOUT(!notices.isShowing(), 1000);
        // The text outlives the notice; only isShowing changes when it hides.
        QCOMPARE(notices.text(), QStringLiteral("now"));
    }

    // confirm queues questions and shows only the first, with its own title and confirm label and
    // "Cancel" as the cancel label.
    void dialogsAnswerInTurn() {
        AppDialogs dialogs;
        QVERIFY(!dialogs.isOpen());
        auto first = dialogs.confirm({"Exit", "Leave Tessaly Player?", "Exit"});
        auto second = dialogs.confirm({"Delete", "Delete this playlist?", "Delete"});
        QVERIFY(dialogs.isOpen());
        QCOMPARE(dialogs.title(), QStringLiteral("Exit"));
        QCOMPARE(dialogs.cancelLabel(), QStringLiteral("Cancel"));
        QCOMPARE(dialogs.confirmLabel(), QStringLiteral("Exit"));

        // Each shown question has its own id; answer and closed name that id, so late events for
        // an earlier question can be told apart.
        const int firstId = dialogs.questionId();
        dialogs.closed(firstId);  // dismissed (Escape, a click outside): no
        QCOMPARE(dialogs.title(), QStringLiteral("Delete"));
        QCOMPARE(test::awaitTask(first), false);
        const int secondId = dialogs.questionId();
        QVERIFY(secondId != firstId);
        dialogs.answer(firstId, false);  // a late answer to a closed question: ignored
        QVERIFY(dialogs.isOpen());
        dialogs.answer(secondId, true);
        dialogs.closed(secondId);  // the dialog closing after its answer changes nothing
        QCOMPARE(test::awaitTask(second), true);
        QVERIFY(!dialogs.isOpen());
        dialogs.answer(secondId, true);  // nothing open: ignored
    }

    // A dialog closing after its answer must not answer the next question.
    void closingAfterAnAnswerLeavesTheNextQuestion() {
        AppDialogs dialogs;
        auto first = dialogs.confirm({"Exit", "Leave Tessaly Player?", "Exit"});
        auto second = dialogs.confirm({"Delete", "Delete this playlist?", "Delete"});
        const int firstId = dialogs.questionId();
        dialogs.answer(firstId, true);
        dialogs.closed(firstId);
        QCOMPARE(test::awaitTask(first), true);
        // Closing the answered first question leaves second pending; only a close naming second's
        // id answers it, with false.
        QVERIFY(dialogs.isOpen());
        QVERIFY(!second.isReady());
        dialogs.closed(dialogs.questionId());
        QCOMPARE(test::awaitTask(second), false);
    }

    void dialogsGoneAnswerNo() {
        auto dialogs = std::make_unique<AppDialogs>();
        auto asked = dialogs->confirm({"Exit", "Leave?", "Exit"});
        // Destroying AppDialogs answers its pending question with false, so a caller awaiting
        // confirmation reads it as no.
        dialogs.reset();
        QCOMPARE(test::awaitTask(asked), false);
    }

    // Each row gives the state before, the key, whether the key reaches the window, and the state
    // after. F11 toggles and is swallowed, Escape is swallowed only when it leaves fullscreen, and
    // other keys pass through untouched.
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
        // The controller and the visibility checks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowFullscreenController controller;
        controller.init(&window);
        QVERIFY(!controller.isFullscreen());
        // setFullscreen returns a task; awaiting it lets the window reach fullscreen before the
        // key is sent.
        if (fullscreenBefore) test::awaitTask(controller.setFullscreen(true));
        QCOMPARE(window.visibility(), fullscreenBefore ? QWindow::FullScreen : QWindow::Windowed);

        FullscreenShortcuts shortcuts;
        shortcuts.setWindow(&window);
        shortcuts.setController(&controller);
        QSignalSpy changes(&controller, &WindowFullscreenController::fullscreenChanged);
        QTest::keyClick(&window, Qt::Key(key));
        QCOMPARE(window.received.contains(key), reachesScreen);
        // The change signal may come after keyClick returns, hence the retrying compare; when the
        // state stays the same, no count is checked.
        if (fullscreenAfter != fullscreenBefore) QTRY_COMPARE(changes.count(), 1);
        QCOMPARE(controller.isFullscreen(), fullscreenAfter);
        // The window's visibility catches up with the controller's flag asynchronously.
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
        // Both F11 presses were swallowed, so the window received no key at all.
        QVERIFY(window.received.isEmpty());
    }

    void heldDownKeysAreNotHandled() {
        WindowFullscreenController controller;
        FullscreenShortcuts shortcuts;
        shortcuts.setController(&controller);
        // The final true marks the event as an auto-repeat. handleKeyPress returns false for it
        // and leaves the mode alone, so holding F11 does not flip fullscreen on every repeat.
        const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier, QString(), true);
        QVERIFY(!shortcuts.handleKeyPress(repeat));
        QVERIFY(!controller.isFullscreen());
    }

    void equalFlagDoesNothing() {
        WindowFullscreenController controller;
        QSignalSpy changes(&controller, &WindowFullscreenController::fullscreenChanged);
        // Asking for the state the controller already has emits nothing.
        test::awaitTask(controller.setFullscreen(false));
        QCOMPARE(changes.count(), 0);
        test::awaitTask(controller.toggle());  // no window yet: only the flag changes
        QVERIFY(controller.isFullscreen());
        QCOMPARE(changes.count(), 1);
    }
};

STELLACAST_TEST_MAIN(TestUiServices)
#include "test_ui_services.moc"
