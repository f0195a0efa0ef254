// The playlists screen and the parental control sheet in the real app root under Xvfb, driven
// by keys only: the first run opens the playlists screen, a playlist is added by typing, loaded
// from a local source, and the screen gives way to the home screen; the parental sheet sets,
// changes and removes the PIN. Screenshots land next to the test binary.
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <functional>

#include "await_task.h"
#include "core/theme/app_palette.h"
#include "core/theme/app_theme.h"
#include "data/services/app_preferences_service.h"
#include "data/services/parental_control_service.h"
#include "fixture_http_server.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/providers/theme_controller.h"
#include "presentation/screens/parental/parental_control_sheet_controller.h"
#include "presentation/screens/playlists/add_playlist_sheet_controller.h"
#include "presentation/screens/playlists/playlists_screen_controller.h"
#include "presentation/services/app_navigator.h"
#include "presentation/services/app_notices.h"
#include "presentation/services/app_sheets.h"
#include "presentation/widgets/pin_dialog_controller.h"
#include "test_main.h"

// Links in the statically built QML plugin, so that the engine can resolve the module's types when
// initTestCase loads Main.qml.
Q_IMPORT_QML_PLUGIN(StellacastPlugin)

using namespace stellacast;
using test::awaitTask;

namespace {

// Builds an M3U text with the given number of channels, alternating groups by index. For example,
// m3u(2) gives "Channel 0" in Sports and "Channel 1" in News, each with a stream address on port 9
// of the local host. The 120 served here are what the "120 channels loaded" notice later counts.
QByteArray m3u(int entries) {
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < entries; ++i)
        text +=
            QStringLiteral("#EXTINF:-1 group-title=\"%1\",Channel %2\nhttp://127.0.0.1:9/%2.ts\n")
                .arg(i % 2 ? "News" : "Sports")
                .arg(i)
                .toUtf8();
    return text;
}

}  // namespace

class TestPlaylistsWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Local HTTP source that initTestCase fills with the 120-channel list at /tv.m3u; the add
    // sheet is given its address by typing.
    test::FixtureHttpServer m_source;
    // Made and handed to QML before the engine exists; cleanupTestCase resets the engine before
    // this, so the container outlives every QML object.
    std::unique_ptr<AppContainer> m_container;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Stays null until initTestCase finds the root window; find() returns nullptr while it is
    // null.
    QQuickWindow* m_window = nullptr;
    // Tests that check how many addresses were opened take entries out with takeFirst, so each
    // data row starts with an empty list.
    QList<QUrl> m_opened;  // addresses sent to the system browser

public slots:
    // Registered by name through QDesktopServices::setUrlHandler, so it must stay a slot taking a
    // const QUrl&.
    void openUrl(const QUrl& url) { m_opened << url; }

private:
    // Objects made by delegates (the sheets) have no QObject parent, so the search walks the
    // item tree.
    template <typename T>
    static T* findIn(QQuickItem* item) {
        // Checks the non-visual QObject children of this item first, which is where controllers
        // sit. Only then does it descend depth first into the visual children, returning the first
        // match found.
        for (QObject* child : item->children())
            if (auto* found = qobject_cast<T*>(child)) return found;
        for (QQuickItem* child : item->childItems())
            if (T* found = findIn<T>(child)) return found;
        return nullptr;
    }
    template <typename T>
    T* find() {
        if (!m_window) return nullptr;
        // findChild only sees objects parented under the window; the item-tree walk reaches the
        // ones delegates made.
        if (T* found = m_window->findChild<T*>()) return found;
        return findIn<T>(m_window->contentItem());
    }
    AppNotices* notices() { return find<AppNotices>(); }
    AppSheets* sheets() { return find<AppSheets>(); }
    AppNavigator* navigator() { return find<AppNavigator>(); }

    // The 40 ms pause after each press lets QML handle the key and move focus before the next one
    // arrives.
    void key(Qt::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(m_window, k);
            QTest::qWait(40);
        }
    }
    void type(const QString& text) {
        for (const QChar c : text) {
            // Each character is sent as its Latin-1 code, so only plain ASCII text such as PINs
            // and local addresses is typed this way.
            QTest::keyClick(m_window, c.toLatin1());
            QTest::qWait(5);
        }
    }
    void shot(const QString& name) {
        QTest::qWait(350);  // animations settle
        // The file name is the given name plus ".png", in the directory fixed at build time by
        // STELLACAST_SCREENSHOT_DIR.
        m_window->grabWindow().save(QStringLiteral(STELLACAST_SCREENSHOT_DIR "/") + name + ".png");
    }
    // The focused item's objectName chain, for messages.
    QString focused() {
        QString names;
        // Walks from the focused item up to the root, appending each named item followed by "<".
        // Unnamed items are skipped, and callers only test the result with contains().
        for (QQuickItem* item = m_window->activeFocusItem(); item; item = item->parentItem())
            if (!item->objectName().isEmpty()) names += item->objectName() + "<";
        return names;
    }
    // Collects every item named playlistGrid anywhere in the window. There can be more than one
    // while an earlier Playlists screen has not yet been torn down, which is why callers wait for
    // exactly one.
    QList<QQuickItem*> grids() {
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String("playlistGrid")) found << item;
            for (QQuickItem* child : item->childItems()) walk(child);
        };
        walk(m_window->contentItem());
        return found;
    }
    QQuickItem* grid() {
        const QList<QQuickItem*> all = grids();
        // Returns nullptr rather than guessing when zero or several grids exist, so the callers'
        // QVERIFY catches the ambiguity.
        return all.size() == 1 ? all.first() : nullptr;
    }
    // Moves through the grid by arrow keys until the card at this index has the focus.
    void focusCard(int index) {
        QQuickItem* g = grid();
        QVERIFY(g);
        // Columns are the grid width divided by the cell width, never below 1. For example, a
        // width of 1200 with cells of 300 gives 4, so index 5 lies in row 1.
        const int columns = qMax(1, int(g->width() / g->property("cellWidth").toReal()));
        // Moves rows first, then columns. Each loop is capped at 20 presses, so a key the grid
        // ignores cannot hang the test; the final QCOMPARE reports the miss instead. With 4
        // columns, going from index 6 to index 1 takes one Up and then Left until the index is 1.
        for (int i = 0; i < 20 && g->property("currentIndex").toInt() / columns > index / columns;
             ++i)
            key(Qt::Key_Up);
        for (int i = 0; i < 20 && g->property("currentIndex").toInt() / columns < index / columns;
             ++i)
            key(Qt::Key_Down);
        for (int i = 0; i < 20 && g->property("currentIndex").toInt() > index; ++i)
            key(Qt::Key_Left);
        for (int i = 0; i < 20 && g->property("currentIndex").toInt() < index; ++i)
            key(Qt::Key_Right);
        QCOMPARE(g->property("currentIndex").toInt(), index);
        QVERIFY2(focused().contains("playlistGrid"), qPrintable(focused()));
    }
    // The PIN dialog on top.
    PinDialogController* pinDialog() {
        AppSheets* s = sheets();
        // Reads the "controller" property of the top sheet. The result is null when no sheet is
        // open or that property does not hold a PinDialogController.
        return s ? s->properties().value("controller").value<PinDialogController*>() : nullptr;
    }

private slots:
    void initTestCase() {
        // The tests grab and key real windows, so they are skipped on any platform other than xcb.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display (run under xvfb-run)");
        m_source.setResponse("/tv.m3u", {200, m3u(120)});
        // No real browser: the addresses "Open Website" opens are recorded.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        // Secrets go to an in-memory store and preferences to p.ini in the temporary directory, so
        // every run starts with no playlists and no PIN.
        AppContainer::Dependencies deps{
            [] { return std::make_unique<test::InMemorySecureStore>(); },
            [this] { return std::make_unique<AppPreferencesService>(m_dir.filePath("p.ini")); },
            nullptr};
        deps.cloudDisabled = true;
        m_container = std::make_unique<AppContainer>(std::move(deps));
        AppContainer::setQmlInstance(m_container.get());
        QGuiApplication::setFont(QFont(AppTheme::typefaceFamily()));
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->load(QUrl(QStringLiteral("qrc:/Stellacast/Main.qml")));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        // Key clicks go to the window, so it must be active before any test presses keys.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        m_engine.reset();
        m_container.reset();
    }

    // Runs first on the empty store. The playlist it adds is what screensAtEverySizeAndTwoPalettes
    // expects to find, so that test depends on this one having run.
    void firstRunAddLoadAndGoHome() {
        // Nothing stored: the playlists screen opens over the home screen.
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->currentScreen(), QStringLiteral("Playlists"), 15000);
        QTRY_VERIFY(find<PlaylistsScreenController>());
        PlaylistsScreenController* screen = find<PlaylistsScreenController>();
        QTRY_COMPARE(screen->listState(), 1);
        shot("playlists_first_run_1280x720");

        // The add card has the focus; Enter opens the add sheet.
        key(Qt::Key_Return);
        QTRY_COMPARE(sheets()->openCount(), 1);
        QTRY_VERIFY(find<AddPlaylistSheetController>());
        AddPlaylistSheetController* form = find<AddPlaylistSheetController>();
        QVERIFY(!form->isEditing());
        shot("playlists_add_sheet_1280x720");

        // Down to the name, type it; down to the address, type it; Enter saves.
        key(Qt::Key_Down);
        type("My TV");
        QCOMPARE(form->property("name").toString(), QStringLiteral("My TV"));
        key(Qt::Key_Down);
        // An address with an account in it offers the switch; without it the offer goes.
        type("http://127.0.0.1:1/get.php?username=ann&password=pw");
        QTRY_VERIFY(form->linkDetected());
        shot("playlists_xtream_offer_1280x720");
        // 52 presses cover the whole 51-character address typed above, so the field ends empty and
        // the account offer goes away.
        for (int i = 0; i < 52; ++i) QTest::keyClick(m_window, Qt::Key_Backspace);
        QTRY_COMPARE(form->url(), QString());
        QVERIFY(!form->linkDetected());
        type(m_source.url("/tv.m3u").toString());
        key(Qt::Key_Return);
        // Saving closes the sheet and stores exactly one playlist, with the typed name and the
        // local source address.
        QTRY_COMPARE(sheets()->openCount(), 0);
        PlaylistsNotifier* playlists = m_container->playlists();
        QTRY_COMPARE(playlists->list().size(), 1);
        QCOMPARE(playlists->list().first().name, QStringLiteral("My TV"));
        QCOMPARE(playlists->list().first().m3uUrl, m_source.url("/tv.m3u").toString());
        shot("playlists_with_card_1280x720");

        // The new card is the first tile and has the focus back; Enter loads it. The notices
        // follow the load and the screen closes onto the home screen.
        QTRY_VERIFY2(focused().contains("playlistGrid"), qPrintable(focused()));
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(notices()->text().contains("channels loaded"), 20000);
        // The count in the notice comes from m3u(120) served at /tv.m3u.
        QCOMPARE(notices()->text(), QStringLiteral("✓  120 channels loaded"));
        QTRY_COMPARE(navigator()->currentScreen(), QStringLiteral("Home"));
        // A successful load records the refresh time on the playlist.
        QVERIFY(playlists->list().first().lastRefreshedAt.has_value());
    }

    // A failed load leaves its notice with "OK"; the back action takes it away before it
    // closes anything.
    void backDismissesAnErrorNoticeFirst() {
        m_container->open(int(Screen::Playlists));
        QTRY_COMPARE(navigator()->currentScreen(), QStringLiteral("Playlists"));
        // Waiting for a single grid ensures the Escape presses reach the newly opened screen, not
        // one still closing.
        QTRY_COMPARE(grids().size(), 1);
        m_container->notices()->showDecorated(QStringLiteral("Error: host down"), {},
                                              Notices::Decoration::okButton);
        QTRY_VERIFY(notices()->hasOkButton());
        shot("playlists_error_notice");
        // The first Escape only dismisses the notice, and the screen stays on Playlists; the
        // second one goes back to Home.
        key(Qt::Key_Escape);
        QTRY_VERIFY(!notices()->isShowing());
        QCOMPARE(navigator()->currentScreen(), QStringLiteral("Playlists"));
        key(Qt::Key_Escape);
        QTRY_COMPARE(navigator()->currentScreen(), QStringLiteral("Home"));
    }

    void screensAtEverySizeAndTwoPalettes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("palette");
        QTest::newRow("1280x720 red") << QSize(1280, 720) << "red";
        QTest::newRow("1920x1080 blue") << QSize(1920, 1080) << "blue";
        QTest::newRow("854x479 green") << QSize(854, 479) << "green";
        QTest::newRow("1280x720 purple") << QSize(1280, 720) << "purple";
    }
    void screensAtEverySizeAndTwoPalettes() {
        QFETCH(QSize, size);
        QFETCH(QString, palette);
        // The data tag becomes part of each screenshot name, with spaces turned into underscores;
        // for example, "1280x720 red" becomes "1280x720_red".
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        m_container->themeController()->setPalette(AppPalette::fromChoiceId(palette));
        // The minimum size is cleared so that the 854x479 row can actually be applied.
        m_window->setMinimumSize({0, 0});
        m_window->resize(size);
        QTRY_COMPARE(m_window->size(), size);
        // A long name and a protected playlist beside the loaded one.
        if (m_container->playlists()->list().size() == 1) {
            awaitTask(m_container->playlists()->addM3u(
                QStringLiteral("A playlist with a very long name that goes on and on ") +
                    QString(300, QChar(u'x')),
                QStringLiteral("http://127.0.0.1:9/") + QString(2000, QChar(u'a'))));
            awaitTask(m_container->playlists()->addM3u(QStringLiteral("قناة 📺 رياضة"),
                                                       QStringLiteral("http://127.0.0.1:9/rtl")));
        }
        m_container->open(int(Screen::Playlists));
        QTRY_COMPARE(navigator()->currentScreen(), QStringLiteral("Playlists"));
        QTRY_COMPARE(grids().size(), 1);  // the last one has gone
        QTRY_COMPARE(find<PlaylistsScreenController>()->listState(), 1);
        shot("playlists_" + tag);

        // The add sheet with an error showing.
        focusCard(grid()->property("count").toInt() - 1);
        key(Qt::Key_Return);  // the add card
        QTRY_COMPARE(sheets()->openCount(), 1);
        // Two Downs reach the address field; an ftp address makes the sheet refuse to save and
        // show an error.
        key(Qt::Key_Down, 2);
        type("ftp://x");
        key(Qt::Key_Return);
        QTRY_VERIFY(!find<AddPlaylistSheetController>()->error().isEmpty());
        shot("playlists_add_error_" + tag);
        key(Qt::Key_Escape);
        QTRY_COMPARE(sheets()->openCount(), 0);

        // The options sheet of the first card (the Menu key), then a PIN dialog over it.
        focusCard(0);
        key(Qt::Key_Menu);
        QTRY_COMPARE(sheets()->openCount(), 1);
        shot("playlists_options_" + tag);
        key(Qt::Key_Down, 2);
        key(Qt::Key_Return);  // "Protect with PIN"
        QTRY_VERIFY(pinDialog());
        // Two digits typed into both fields fall below the four-digit minimum, so the dialog shows
        // the length error instead of saving.
        type("12");
        key(Qt::Key_Down);
        type("12");
        key(Qt::Key_Return);
        QTRY_COMPARE(pinDialog()->error(), QStringLiteral("PIN must be 4 to 8 digits"));
        shot("playlists_set_pin_" + tag);
        key(Qt::Key_Escape);
        QTRY_COMPARE(sheets()->openCount(), 0);

        // The right pane: "Open Website" opens the account page; the device key box copies.
        focusCard(grid()->property("count").toInt() - 1);
        key(Qt::Key_Right);
        QTRY_VERIFY2(focused().contains("openWebsite"), qPrintable(focused()));
        key(Qt::Key_Return);
        QTRY_COMPARE(m_opened.size(), 1);
        // takeFirst empties the recorded list again, so the next data row can once more expect
        // exactly one opened address.
        QVERIFY(m_opened.takeFirst().path().endsWith("/user.php"));
        key(Qt::Key_Down);
        QTRY_VERIFY2(focused().contains("macBox"), qPrintable(focused()));
        shot("playlists_device_box_" + tag);
        key(Qt::Key_Left);
        QTRY_VERIFY2(focused().contains("playlistGrid"), qPrintable(focused()));

        key(Qt::Key_Escape);  // back home
        QTRY_COMPARE(navigator()->currentScreen(), QStringLiteral("Home"));
    }

    // removePin is awaited first, so the sheet starts in the no-PIN state whatever earlier tests
    // left behind.
    void parentalSheetSetsChangesAndRemovesThePin() {
        m_window->resize(1280, 720);
        m_container->themeController()->setPalette(AppPalette::red());
        ParentalControlService& pins = m_container->service<ParentalControlService>();
        awaitTask(pins.removePin());
        // The task of the open sheet is kept and awaited only at the end, after Escape has closed
        // the sheet.
        auto open = m_container->sheets()->open(Route::parentalControlSheet());
        QTRY_VERIFY(find<ParentalControlSheetController>());
        ParentalControlSheetController* sheet = find<ParentalControlSheetController>();
        // The main label is only checked after the sheet has finished reading whether a PIN
        // exists.
        QTRY_VERIFY(!sheet->isReading());
        QCOMPARE(sheet->mainLabel(), QStringLiteral("Set PIN"));
        shot("parental_sheet_no_pin");

        // "Set PIN": the setup dialog, typed twice.
        key(Qt::Key_Return);
        QTRY_VERIFY(pinDialog());
        QCOMPARE(pinDialog()->title(), QStringLiteral("Set up a Parental PIN"));
        type("1234");
        key(Qt::Key_Down);
        type("1299");
        key(Qt::Key_Return);
        QTRY_COMPARE(pinDialog()->error(), QStringLiteral("PINs do not match"));
        shot("parental_setup_mismatch");
        // Two Backspaces turn the confirmation "1299" into "12", and typing "34" makes it "1234",
        // matching the first field.
        key(Qt::Key_Backspace, 2);
        type("34");
        key(Qt::Key_Return);
        QTRY_VERIFY(sheet->hasPin());
        QCOMPARE(notices()->text(), QStringLiteral("PIN created"));
        // Checks the stored PIN through the service, not just through what the UI shows.
        QVERIFY(awaitTask(pins.verifyPin("1234")));
        shot("parental_sheet_with_pin");

        // "Change PIN": the current one, then the new one twice.
        QTRY_VERIFY2(focused().contains("parentalMainButton"), qPrintable(focused()));
        key(Qt::Key_Return);
        QTRY_VERIFY(pinDialog());
        QCOMPARE(pinDialog()->title(), QStringLiteral("Restricted content"));
        type("9999");
        key(Qt::Key_Return);
        QTRY_COMPARE(pinDialog()->error(), QStringLiteral("Incorrect PIN"));
        shot("parental_incorrect_pin");
        type("1234");
        key(Qt::Key_Return);
        // Between the check dialog and the new-PIN dialog there can be a moment with no dialog, so
        // the null case yields an empty string and the wait keeps retrying.
        QTRY_COMPARE(pinDialog() ? pinDialog()->title() : QString(),
                     QStringLiteral("Set a new PIN"));
        type("5678");
        key(Qt::Key_Down);
        type("5678");
        key(Qt::Key_Return);
        QTRY_COMPARE(notices()->text(), QStringLiteral("PIN updated"));
        QVERIFY(awaitTask(pins.verifyPin("5678")));

        // "Remove PIN".
        QTRY_VERIFY2(focused().contains("parentalMainButton"), qPrintable(focused()));
        // The remove action sits one Down below the main button; it asks for the current PIN once.
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_VERIFY(pinDialog());
        type("5678");
        key(Qt::Key_Return);
        QTRY_COMPARE(notices()->text(),
                     QStringLiteral("Parental PIN removed — +18 content is now unlocked"));
        QVERIFY(!awaitTask(pins.hasPin()));
        key(Qt::Key_Escape);
        QTRY_COMPARE(sheets()->openCount(), 0);
        // The sheet's task finishes once the sheet has closed, so awaiting it leaves nothing
        // pending for cleanupTestCase.
        awaitTask(std::move(open));
    }
};

STELLACAST_TEST_MAIN(TestPlaylistsWindow)
#include "test_playlists_window.moc"
