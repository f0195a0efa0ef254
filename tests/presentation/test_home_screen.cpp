// The home screen's rules in plain C++: clock and expiry texts, the layouts' size formulas,
// the menu entries, the reload target and its notices, the exit confirmation, the expiry of
// the first Xtream account, the dashboard's counts and the stored layout.
#include <QSignalSpy>

#include "data/services/local_database_service.h"
#include "fixture_xtream_server.h"
#include "home_test_scope.h"
#include "presentation/providers/home_layout_controller.h"
#include "presentation/screens/home/device_info.h"
#include "presentation/screens/home/home_clock.h"
#include "presentation/screens/home/home_metrics.h"
#include "presentation/screens/home/main_menu_controller.h"
#include "test_main.h"

using namespace stellacast;
using test::awaitTask;

class TestHomeScreen : public QObject {
    Q_OBJECT

    test::HomeTestScope m_scope;

    std::unique_ptr<MainMenuController> menu() {
        auto controller = std::make_unique<MainMenuController>();
        controller->setContainer(m_scope.container.get());
        return controller;
    }

private slots:
    void init() { m_scope.reset(); }

    void clockTexts() {
        const QDateTime at(QDate(2025, 1, 3), QTime(9, 5, 7));
        QCOMPARE(clockDateLine(at), QStringLiteral("Fri, 03.Jan.2025"));
        QCOMPARE(clockTimeLine(at, true), QStringLiteral("09:05:07"));
        // Worked example: 3 Jan 2025 at 09:05:07 gives the date line "Fri, 03.Jan.2025", with the
        // day zero-padded; the seconds appear only when the second argument is true.
        QCOMPARE(clockTimeLine(at, false), QStringLiteral("09:05"));
        // Evening hours stay 24-hour whatever the time-format preference says.
        QCOMPARE(clockTimeLine(QDateTime(QDate(2025, 1, 3), QTime(21, 0, 59)), true),
                 QStringLiteral("21:00:59"));

        // The clock's timer is already running once it is constructed, before any clock source is
        // set.
        HomeClock clock;
        QVERIFY(clock.isTicking());
        QDateTime now = at;
        // The lambda captures now by reference, so assigning now below changes what the clock
        // reads when it next takes the time.
        clock.setClock([&now] { return now; });
        QCOMPARE(clock.dateLine(), QStringLiteral("Fri, 03.Jan.2025"));
        QCOMPARE(clock.timeLine(), QStringLiteral("09:05:07"));
        QCOMPARE(clock.shortTimeLine(), QStringLiteral("09:05"));
        // The one-second timer takes the time again.
        now = at.addSecs(1);
        // QTRY polls for up to 5000 ms, so the check passes as soon as the timer has fired once
        // after now moved one second ahead.
        QTRY_COMPARE_WITH_TIMEOUT(clock.timeLine(), QStringLiteral("09:05:08"), 5000);
    }

    void expiryTexts() {
        const QDate date(2025, 1, 3);
        // The clock line is day/month/year with zero padding; with no date it is empty, not a
        // placeholder.
        QCOMPARE(expiryClockLine(date), QStringLiteral("Playlist expires: 03/01/2025"));
        QCOMPARE(expiryClockLine(std::nullopt), QString());
        // With no date, the loading flag picks the text: true gives an ellipsis, false gives N/A.
        QCOMPARE(expiryPillText(true, std::nullopt), QStringLiteral("Playlist Expiry: \u2026"));
        QCOMPARE(expiryPillText(false, std::nullopt), QStringLiteral("Playlist Expiry: N/A"));
        // A known date shows the full weekday, the unpadded day, a comma, the short month and the
        // year, e.g. 31 Dec 2025 gives "Wednesday 31, Dec 2025".
        QCOMPARE(expiryPillText(false, date),
                 QStringLiteral("Playlist Expiry: Friday 3, Jan 2025"));
        QCOMPARE(expiryPillText(false, QDate(2025, 12, 31)),
                 QStringLiteral("Playlist Expiry: Wednesday 31, Dec 2025"));
    }

    // Each row gives the window height and the grid size passed to classicHomeMetrics, then the
    // expected compact flag, gap and live-icon size; the first two rows show compact switching on
    // below a window height of 480.
    void classicSizes_data() {
        QTest::addColumn<double>("windowHeight");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("liveIcon");
        QTest::newRow("480 high: normal sizes")
            << 480.0 << 700.0 << 250.0 << false << 11.25 << 55.0;
        QTest::newRow("479 high: compact") << 479.0 << 700.0 << 250.0 << true << 11.25 << 55.0;
        // The requested 2400 x 1200 grid exceeds the limits, so the metrics work from a grid of at
        // most 1400 x 820, which gives gap 14 and icon 60.
        QTest::newRow("capped at 1400 x 820")
            << 1440.0 << 2400.0 << 1200.0 << false << 14.0 << 60.0;
        // A 200 x 60 grid pushes the gap and the icon down to their floors, 6 and 26.
        QTest::newRow("tiny grid: lower clamps") << 300.0 << 200.0 << 60.0 << true << 6.0 << 26.0;
    }
    void classicSizes() {
        QFETCH(double, windowHeight);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, compact);
        QFETCH(double, gap);
        QFETCH(double, liveIcon);
        const ClassicHomeMetrics m = classicHomeMetrics(windowHeight, width, height);
        QCOMPARE(m.compact, compact);
        // Margin and logo size depend only on the compact flag: 16 and 34 when compact, 32 and 52
        // otherwise.
        QCOMPARE(m.margin, compact ? 16.0 : 32.0);
        QCOMPARE(m.logoSize, compact ? 34.0 : 52.0);
        QCOMPARE(m.gap, gap);
        // The icon size is a computed fraction, so it is compared within 0.05 rather than exactly.
        QVERIFY(qAbs(m.liveIconSize - liveIcon) < 0.05);
        // The tiles fill the grid exactly: three rows and two gaps, four columns and three gaps.
        QVERIFY(qAbs(3 * m.rowUnit + 2 * m.gap - m.gridHeight) < 1e-9);
        // A full-height tile equals two half-height tiles plus the gap between them.
        QVERIFY(qAbs(2 * m.halfHeight + m.gap - m.fullHeight) < 1e-9);
        QVERIFY(qAbs(m.liveWidth + 3 * m.columnWidth + 3 * m.gap - m.gridWidth) < 1e-9);
        // This holds for every row, including the oversized one whose requested grid is brought
        // down.
        QVERIFY(m.gridWidth <= 1400 && m.gridHeight <= 820);
    }

    void dashboardScales() {
        // The expected values fit the smaller of width/1280 and height/720, held between 0.5 and
        // 1.1: 2560 x 1440 would give 2 but is capped at 1.1, and 600 x 300 gives about 0.42 and
        // is raised to 0.5.
        QCOMPARE(dashboardScale(2560, 1440), 1.1);
        QCOMPARE(dashboardScale(600, 300), 0.5);
        QCOMPARE(dashboardScale(1280, 720), 1.0);
        QCOMPARE(dashboardScale(1920, 720), 1.0);  // the smaller ratio rules
    }

    void menuEntries() {
        auto controller = menu();
        QStringList labels, keys;
        // actions() is static, so labels and keys come from the class rather than the controller
        // instance.
        for (const QVariant& entry : MainMenuController::actions()) {
            labels << entry.toMap().value("label").toString();
            keys << entry.toMap().value("key").toString();
        }
        QCOMPARE(labels, (QStringList{"Live", "Movies", "Series", "Sports", "Playlist", "Settings",
                                      "Reload", "Exit"}));
        QSignalSpy sections(controller.get(), &MainMenuController::openSection);
        // The first four keys are Live, Movies, Series and Sports, in the order actions() returns
        // them; each must emit one openSection.
        for (const QString& key : keys.mid(0, 4)) controller->activate(key);
        // Sports is the whole Live TV section, the same as Live.
        QCOMPARE(sections.size(), 4);
        QCOMPARE(sections.at(0).at(0).toString(), QStringLiteral("live"));
        QCOMPARE(sections.at(1).at(0).toString(), QStringLiteral("movie"));
        QCOMPARE(sections.at(2).at(0).toString(), QStringLiteral("series"));
        QCOMPARE(sections.at(3).at(0).toString(), QStringLiteral("live"));
        // Playlists and settings emit no openSection; they push screens onto the recording
        // navigator instead.
        controller->activate("playlists");
        controller->activate("settings");
        QCOMPARE(m_scope.navigator.pushed.size(), 2);
        QCOMPARE(m_scope.navigator.pushed[0].screen(), Screen::Playlists);
        // The Playlists screen opens without its add sheet.
        QCOMPARE(m_scope.navigator.pushed[0].arguments().value("openAddSheet").toBool(), false);
        QCOMPARE(m_scope.navigator.pushed[1].screen(), Screen::Settings);
    }

    void reloadTarget_data() {
        QTest::addColumn<QList<bool>>("refreshed");
        QTest::addColumn<QString>("target");
        // refreshed[i] says whether playlist a, b or c has been refreshed; the target is the first
        // refreshed one, a before b before c, or a when none is.
        QTest::newRow("only the second refreshed") << QList<bool>{false, true, false} << "b";
        QTest::newRow("none refreshed: the first") << QList<bool>{false, false, false} << "a";
        QTest::newRow("two refreshed: the first of them") << QList<bool>{false, true, true} << "b";
    }
    void reloadTarget() {
        QFETCH(QList<bool>, refreshed);
        QFETCH(QString, target);
        const QStringList ids{"a", "b", "c"};
        for (int i = 0; i < 3; ++i) m_scope.addM3u(ids[i], 3 + i, refreshed[i]);
        PlaylistsNotifier* playlists = m_scope.loadedPlaylists();
        auto controller = menu();
        QMap<QString, int> before;
        // Download counts are taken before the reload so that only downloads caused by the reload
        // are compared below.
        for (const QString& id : ids) before[id] = m_scope.downloads("/" + id + ".m3u");
        awaitTask(controller->reloadSelectedPlaylist());
        // Two notices in order: one with an ellipsis when the reload starts and one when it ends,
        // both naming the target.
        QCOMPARE(m_scope.noticeTexts(), (QStringList{"Reloading Playlist " + target + "\u2026",
                                                     "Playlist " + target + " reloaded"}));
        // Only the target was downloaded again.
        for (const Playlist& p : playlists->list())
            QCOMPARE(m_scope.downloads("/" + p.id + ".m3u") - before[p.id], p.id == target ? 1 : 0);
    }

    void reloadWithoutPlaylists() {
        // Called only for its effect on the list; the returned notifier is not needed here.
        m_scope.loadedPlaylists();
        auto controller = menu();
        awaitTask(controller->reloadSelectedPlaylist());
        // With an empty list only this notice is shown, and there is no start notice.
        QCOMPARE(m_scope.noticeTexts(),
                 QStringList{QStringLiteral("No playlists to reload \u2014 add one first")});
    }

    // A failed download still ends the reload with its notice; leaving the home screen while it
    // runs drops that notice, even after coming back.
    void reloadNoticeRules() {
        Playlist broken = m_scope.addM3u("a", 3, true);
        // Playlist a is refreshed, so it is the reload target, and its link now answers 404.
        m_scope.sources.setResponse("/a.m3u", test::FixtureResponse{404, "gone"});
        m_scope.loadedPlaylists();
        auto controller = menu();
        awaitTask(controller->reloadSelectedPlaylist());
        // Despite the 404, the last notice is the normal completion text.
        QCOMPARE(m_scope.noticeTexts().last(), QStringLiteral("Playlist a reloaded"));

        // The recorded notices are cleared so the second run is checked on its own.
        m_scope.notices.shown.clear();
        m_scope.addM3u("a", 3, true);
        // The task is kept, not awaited, so the shown flag can change while it runs.
        auto running = controller->reloadSelectedPlaylist();
        controller->setShown(false);  // another screen was pushed on top
        controller->setShown(true);   // and closed again
        awaitTask(std::move(running));
        // Only the start notice, shown before hiding, remains; hiding once during the run is
        // enough to drop the end notice.
        QCOMPARE(m_scope.noticeTexts(), QStringList{QStringLiteral("Reloading Playlist a\u2026")});
    }

    void exitConfirmation() {
        auto controller = menu();
        int exits = 0;
        // The exit function replaces the real exit, so calling it only increments exits.
        controller->setExitFunction([&exits] { ++exits; });
        // With no answer queued, the recording dialogs dismiss the question, so nothing exits.
        awaitTask(controller->confirmExit());  // dismissed
        QCOMPARE(exits, 0);
        QCOMPARE(m_scope.dialogs.asked.size(), 1);
        QCOMPARE(m_scope.dialogs.asked[0].message, QStringLiteral("Exit the app?"));
        QCOMPARE(m_scope.dialogs.asked[0].confirmLabel, QStringLiteral("Exit"));
        QCOMPARE(m_scope.dialogs.asked[0].cancelLabel, QStringLiteral("Cancel"));
        // A queued true confirms the next question, so the second call runs the exit function
        // exactly once.
        m_scope.dialogs.answers.enqueue(true);
        awaitTask(controller->confirmExit());
        QCOMPARE(exits, 1);
    }

    void expiryOfFirstXtreamAccount() {
        // Only M3U playlists: nothing to show.
        m_scope.addM3u("a", 1);
        m_scope.loadedPlaylists();
        auto controller = menu();
        // Loading ends even without an Xtream account; after that the pill reads N/A and the clock
        // line stays empty.
        QTRY_VERIFY(!controller->isExpiryLoading());
        QCOMPARE(controller->expiryPill(), QStringLiteral("Playlist Expiry: N/A"));
        QCOMPARE(controller->expiryLine(), QString());

        // An Xtream account after it: its expiry date, once the list reloads.
        test::FixtureXtreamServer xtream;
        // The account's exp_date is a Unix time in seconds, sent as a string.
        xtream.setJson({}, R"({"user_info":{"username":"u","auth":1,"status":"Active",)"
                           R"("exp_date":"1767182400"},"server_info":{}})");
        Playlist account;
        account.id = "x";
        account.name = "Account";
        account.type = PlaylistType::xtream;
        account.xtreamHost = xtream.host();
        account.xtreamUsername = "u";
        account.xtreamPassword = "p";
        account.createdAt = Timestamp::now();
        // The account is written straight to the database; the controller sees it only after the
        // playlist list reloads.
        awaitTask(m_scope.container->service<LocalDatabaseService>().upsertPlaylist(account));
        awaitTask(m_scope.container->playlists()->reload());
        QTRY_VERIFY(controller->expiry().has_value());
        // fromSecsSinceEpoch converts in local time, and the expected texts are built with the
        // same helpers the controller's pill and line must match.
        const QDate expected = QDateTime::fromSecsSinceEpoch(1767182400).date();
        QCOMPARE(controller->expiryPill(), expiryPillText(false, expected));
        QCOMPARE(controller->expiryLine(), expiryClockLine(expected));
    }

    void categoryCountsFollowTheStore() {
        auto controller = menu();
        // Counts are only wanted after this call; with an empty store the live count settles at 0.
        controller->setCountsWanted(true);
        QTRY_COMPARE(controller->liveCount(), 0);
        QList<ChannelItem> items;
        for (const char* group : {"News", "Sports", "Kids"}) {
            ChannelItem item;
            item.id = QStringLiteral("c-") + QLatin1String(group);
            item.playlistId = "p";
            item.name = item.id;
            item.streamUrl = "http://127.0.0.1:9/" + item.id;
            item.category = ContentCategory::live;
            item.groupName = QLatin1String(group);
            items << item;
        }
        // The third item, Kids, becomes a movie, so two live entries and one movie are expected.
        items[2].category = ContentCategory::movie;
        awaitTask(m_scope.container->service<LocalDatabaseService>().insertChannelsChunk(items, 0));
        m_scope.container->invalidateEntryViews();  // what a refresh does when it ends
        // QTRY waits for the controller to pick up the new rows after the invalidation.
        QTRY_COMPARE(controller->liveCount(), 2);
        QCOMPARE(controller->movieCount(), 1);
        QCOMPARE(controller->seriesCount(), 0);
    }

    void deviceWithoutKey() {
        DeviceInfo device;
        QVERIFY(!device.isKnown());
        device.setContainer(m_scope.container.get());
        // The device becomes known only after a container is set, and possibly later, hence QTRY.
        QTRY_VERIFY(device.isKnown());
        QCOMPARE(device.deviceId(), QStringLiteral("02:00:00:00:00:01"));
        // With no stored key, the key is shown as an em dash.
        QCOMPARE(device.deviceKey(), QStringLiteral("\u2014"));
    }

    void storedLayout_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<HomeLayout>("layout");
        // An unrecognised stored name falls back to the classic layout; a known name is used as it
        // is.
        QTest::newRow("unknown name")
            << QByteArray("[General]\nhome_layout=fancy\n") << HomeLayout::classic;
        QTest::newRow("rail") << QByteArray("[General]\nhome_layout=rail\n") << HomeLayout::rail;
    }
    void storedLayout() {
        QFETCH(QByteArray, stored);
        QFETCH(HomeLayout, layout);
        // The scope restarts from these settings-file contents, so the layout controller created
        // from it reads them.
        m_scope.reset(stored);
        HomeLayoutController* controller = m_scope.container->homeLayoutController();
        QTRY_COMPARE(controller->layout(), layout);
    }
};

STELLACAST_TEST_MAIN(TestHomeScreen)
#include "test_home_screen.moc"
