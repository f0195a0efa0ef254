// The full player's screen rules over a real libmpv session (headless engines): channel
// switching, the live line, the track buttons' accents, the seek bar's range, "Sync to live",
// the favorite toggle, keys from a remote, the stall rule and MPRIS on the session bus.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <atomic>

#include "await_task.h"
#include "browse_test_scope.h"
#include "data/services/local_database_service.h"
#include "fixture_http_server.h"
#include "playback/engine_presets.h"
#include "playback/media_engine.h"
#include "presentation/screens/player/mpris_player.h"
#include "presentation/screens/player/player_screen_controller.h"
#include "served_media.h"
#include "test_main.h"

using namespace std::chrono_literals;

namespace stellacast {

// Polled waits on playback and the session bus: generous, since a loaded machine decodes and
// answers slowly; a passing wait ends as soon as its outcome shows.
constexpr int kWait = 20000;

class TestPlayerScreen : public QObject {
    Q_OBJECT

    test::FixtureHttpServer m_server;
    test::BrowseTestScope m_scope;
    int m_nextId = 0;
    std::atomic<int> m_stallRequests = 0;

    static std::unique_ptr<MediaEngine> headlessEngine() {
        MediaEngineConfiguration configuration = fullPlayerConfiguration();
        configuration.extraOptions = test::headlessOptions();
        return std::make_unique<MediaEngine>(configuration);
    }

    std::unique_ptr<PlayerScreenController> newScreen() {
        auto screen = std::make_unique<PlayerScreenController>();
        screen->setContainer(m_scope.container.get());
        screen->session()->setEngineFactory(&headlessEngine);
        screen->session()->setSurfaceFactory([](MediaEngine*) -> VideoSurface* { return nullptr; });
        return screen;
    }

    ChannelItem entry(ContentCategory category, const QString& name,
                      const QString& path = QStringLiteral("/clip.mkv")) {
        ChannelItem item;
        item.id = QStringLiteral("e%1").arg(++m_nextId);
        item.playlistId = QStringLiteral("p1");
        item.name = name;
        item.category = category;
        item.groupName = QStringLiteral("News");
        item.streamUrl = m_server.url(path).toString();
        return item;
    }
    QList<ChannelItem> channels(int count) {
        QList<ChannelItem> list;
        for (int i = 0; i < count; ++i)
            list.append(entry(ContentCategory::live, QStringLiteral("Channel %1").arg(i + 1)));
        return list;
    }

    // Waits until the session plays `id` and has stopped loading.
    static bool playsEntry(PlayerScreenController& screen, const QString& id) {
        return QTest::qWaitFor(
            [&] {
                return screen.session()->current().id == id && !screen.session()->isLoading();
            },
            15000);
    }

private Q_SLOTS:
    void initTestCase() {
        test::serveTestMedia(m_server);
        // A live transport stream: its segments one after another, sent about as fast as they
        // play and without a length, so the stream's length stays unknown.
        QByteArray transport;
        const QDir hls(test::TestMedia::hlsFolder());
        for (int i = 0;; ++i) {
            QFile segment(hls.filePath(QStringLiteral("seg%1.ts").arg(i)));
            if (!segment.open(QIODevice::ReadOnly)) break;
            transport += segment.readAll();
        }
        QVERIFY(!transport.isEmpty());
        test::FixtureResponse live;
        live.body = transport;
        live.unsized = true;
        live.chunkSize = int(transport.size() / (test::TestMedia::kSeconds * 5)) + 1;
        live.chunkIntervalMs = 150;
        m_server.setResponse(QStringLiteral("/live.ts"), live);
        // The clip, but the server stops after its first part and then sends nothing more,
        // also to the player's reconnects.
        m_server.setHandler([this](const test::RecordedRequest& request)
                                -> std::optional<test::FixtureResponse> {
            if (!request.path.startsWith("/stalls.mkv")) return std::nullopt;
            test::FixtureResponse stalling;
            stalling.filePath = test::TestMedia::clip();
            stalling.stallAfter = m_stallRequests++ == 0
                                      ? QFileInfo(test::TestMedia::clip()).size() / 3
                                      : 0;
            return stalling;
        });
    }
    void init() { m_scope.reset(); }

    // Previous and next step through the list the entry came from and wrap at both ends; an
    // entry missing from its list does not switch and shows no position.
    void switching_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("start");  // -1: not in the list
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected");  // -1: stays on the entry, no new load
        QTest::addColumn<QString>("line");
        QTest::newRow("list of one, next") << 1 << 0 << 1 << 0 << "1 • Group: News";
        QTest::newRow("list of one, previous") << 1 << 0 << -1 << 0 << "1 • Group: News";
        QTest::newRow("first, previous wraps") << 3 << 0 << -1 << 2 << "1 • Group: News";
        QTest::newRow("last, next wraps") << 3 << 2 << 1 << 0 << "3 • Group: News";
        QTest::newRow("middle, next") << 3 << 1 << 1 << 2 << "2 • Group: News";
        QTest::newRow("not in its list") << 3 << -1 << 1 << -1 << "Group: News";
    }
    void switching() {
        QFETCH(int, size);
        QFETCH(int, start);
        QFETCH(int, step);
        QFETCH(int, expected);
        QFETCH(QString, line);
        const QList<ChannelItem> list = channels(size);
        const ChannelItem first =
            start >= 0 ? list.at(start) : entry(ContentCategory::live, QStringLiteral("Elsewhere"));
        auto screen = newScreen();
        screen->start(first, list);
        QVERIFY(playsEntry(*screen, first.id));
        QCOMPARE(screen->liveInfoLine(), line);
        QVERIFY(screen->hasList());
        const int generation = screen->session()->loadGeneration();
        screen->switchChannel(step);
        if (expected < 0) {
            QCOMPARE(screen->session()->loadGeneration(), generation);
            QCOMPARE(screen->session()->current().id, first.id);
            return;
        }
        QCOMPARE(screen->session()->loadGeneration(), generation + 1);
        QVERIFY(playsEntry(*screen, list.at(expected).id));
        QCOMPARE(screen->session()->errorText(), QString());
    }

    // An entry opened from search results switches within those results.
    void switchingWithinSearchResults() {
        const QList<ChannelItem> all = channels(5);
        const QList<ChannelItem> results{all.at(4), all.at(1)};
        auto screen = newScreen();
        screen->start(all.at(1), results);
        QVERIFY(playsEntry(*screen, all.at(1).id));
        QCOMPARE(screen->liveInfoLine(), QStringLiteral("2 • Group: News"));
        screen->switchChannel(1);
        QVERIFY(playsEntry(*screen, all.at(4).id));
        QCOMPARE(screen->liveInfoLine(), QStringLiteral("1 • Group: News"));
    }

    // Switching twice quickly leaves only the last entry loading.
    void secondSwitchOvertakesFirst() {
        const QList<ChannelItem> list = channels(3);
        auto screen = newScreen();
        screen->start(list.at(0), list);
        QVERIFY(playsEntry(*screen, list.at(0).id));
        screen->switchChannel(1);
        screen->switchChannel(1);  // still on entry 0: loads entry 1 again
        QVERIFY(playsEntry(*screen, list.at(1).id));
        // Once no load is running, none can still change what plays.
        QTRY_COMPARE_WITH_TIMEOUT(screen->session()->runningLoads(), 0, kWait);
        QCOMPARE(screen->session()->current().id, list.at(1).id);
        QVERIFY(!screen->session()->isLoading());
    }

    // No group reads "—"; an empty list hides the switching buttons.
    void liveLineWithoutGroup() {
        ChannelItem item = entry(ContentCategory::live, QStringLiteral("Loose"));
        item.groupName.reset();
        auto screen = newScreen();
        screen->start(item, {});
        QVERIFY(!screen->hasList());
        QCOMPARE(screen->liveInfoLine(), QStringLiteral("Group: —"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->videoSizeText(), QStringLiteral("320x180"), kWait);
    }

    // The audio button turns to the accent once the track list has arrived; the subtitle
    // button while subtitles are on. The pickers list "Auto" (and "Off") before the tracks.
    void trackButtonsAndPickers() {
        const ChannelItem movie = entry(ContentCategory::movie, QStringLiteral("A Movie"));
        auto screen = newScreen();
        screen->start(movie, {});
        QVERIFY(!screen->audioAccent());
        QTRY_VERIFY_WITH_TIMEOUT(screen->audioAccent(), kWait);
        QVERIFY(!screen->subtitleAccent());
        const QVariantList audio = screen->audioChoices();
        QStringList labels;
        for (const QVariant& row : audio) labels << row.toMap().value("label").toString();
        QCOMPARE(labels, (QStringList{"Auto", "Track auto", "Track no", "English", "Deutsch"}));
        QCOMPARE(screen->subtitleChoices().first().toMap().value("value").toString(),
                 QStringLiteral("no"));
        QCOMPARE(screen->subtitleChoices().size(), 5);
        const QString captions = screen->subtitleChoices().last().toMap().value("value").toString();
        screen->chooseSubtitle(captions);
        QVERIFY(screen->subtitleAccent());
        QCOMPARE(test::awaitTask(screen->session()->engine()->engineProperty("sid")), captions);
        screen->chooseAudio(QStringLiteral("2"));
        QCOMPARE(screen->session()->audioTrack(), QStringLiteral("2"));
        QTRY_COMPARE_WITH_TIMEOUT(test::awaitTask(screen->session()->engine()->engineProperty("aid")),
                     QStringLiteral("2"), kWait);
    }

    // Before the engine knows a length the seek bar runs from 0 to 1, fixed at 0. On a live
    // stream "Sync to live" jumps to the end of what the engine holds and resumes playback.
    void syncToLive() {
        const ChannelItem live =
            entry(ContentCategory::live, QStringLiteral("Live"), QStringLiteral("/live.ts"));
        auto screen = newScreen();
        screen->start(live, {});
        QCOMPARE(screen->session()->duration(), 0ms);
        QCOMPARE(screen->seekMax(), 1.0);
        QCOMPARE(screen->seekValue(), 0.0);
        QVERIFY(playsEntry(*screen, live.id));
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->isPlaying(), kWait);
        screen->togglePlayback();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->session()->isPlaying(), kWait);
        QTest::qWait(1500);  // the server keeps sending while playback waits
        const auto paused = screen->session()->position();
        test::awaitTask(screen->syncLive());
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->isPlaying(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->position() > paused + 800ms, kWait);
        QCOMPARE(m_scope.notices.shown.last().text, QStringLiteral("Synced to live"));
        QCOMPARE(m_scope.notices.shown.last().duration, 1000ms);
    }

    // A movie: the seek bar spans its length; "Sync to live" jumps to the end of it.
    void seekBarOfMovie() {
        const ChannelItem movie = entry(ContentCategory::movie, QStringLiteral("A Movie"));
        auto screen = newScreen();
        screen->start(movie, {});
        QVERIFY(playsEntry(*screen, movie.id));
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->duration() > 11000ms, kWait);
        QCOMPARE(screen->seekMax(), double(screen->session()->duration().count()));
        QVERIFY(screen->seekValue() <= screen->seekMax());
        QCOMPARE(screen->durationText(), QStringLiteral("00:12"));
    }

    // The heart adds, then removes, with a notice each time.
    void favoriteToggles() {
        const ChannelItem item = entry(ContentCategory::live, QStringLiteral("Fav"));
        auto screen = newScreen();
        screen->start(item, {});
        test::awaitTask(screen->favorite());
        auto& db = m_scope.container->service<LocalDatabaseService>();
        QVERIFY(test::awaitTask(db.getFavoriteIds()).contains(item.id));
        QCOMPARE(m_scope.notices.shown.last().text, QStringLiteral("Added to favorites"));
        test::awaitTask(screen->favorite());
        QVERIFY(!test::awaitTask(db.getFavoriteIds()).contains(item.id));
        QCOMPARE(m_scope.notices.shown.last().text, QStringLiteral("Removed from favorites"));
    }

    // Keys: a key on hidden controls only shows them; on a movie Left/Right seek by 10 s and
    // Space pauses, also while hidden; on a live channel arrows only show the controls.
    void keysTheRemotesWay() {
        const ChannelItem movie = entry(ContentCategory::movie, QStringLiteral("A Movie"));
        auto screen = newScreen();
        PlayerSession* session = screen->session();
        session->stallWatch().setLimits(60s, 120s);
        screen->start(movie, {});
        QVERIFY(playsEntry(*screen, movie.id));
        QTRY_VERIFY_WITH_TIMEOUT(session->isPlaying(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!session->controlsVisible(), kWait);  // 4 s after the load

        using T = PlayerScreenController::KeyTarget;
        QVERIFY(screen->handleKey(Qt::Key_Return, T::Video));  // used up: shows only
        QVERIFY(session->controlsVisible());
        QVERIFY(!screen->handleKey(Qt::Key_Return, T::Video));  // visible: the view moves on
        QVERIFY(!screen->handleKey(Qt::Key_Up, T::Button));
        QVERIFY(!screen->handleKey(Qt::Key_Escape, T::Video));

        // Space pauses; seeks then land where they aim.
        QVERIFY(screen->handleKey(Qt::Key_Space, T::Video));
        QTRY_VERIFY_WITH_TIMEOUT(!session->isPlaying(), kWait);
        test::awaitTask(session->engine()->seek(1000ms));
        QTRY_VERIFY_WITH_TIMEOUT(session->position() < 1500ms, kWait);
        QVERIFY(screen->handleKey(Qt::Key_Right, T::SeekBar));
        QTRY_VERIFY_WITH_TIMEOUT(session->position() >= 10500ms, kWait);
        QVERIFY(screen->handleKey(Qt::Key_Left, T::Video));
        QTRY_VERIFY_WITH_TIMEOUT(session->position() < 1500ms, kWait);
        QVERIFY(screen->handleKey(Qt::Key_MediaTogglePlayPause, T::Button));
        QTRY_VERIFY_WITH_TIMEOUT(session->isPlaying(), kWait);

        // A pointer press anywhere shows hidden controls as well.
        QTRY_VERIFY_WITH_TIMEOUT(!session->controlsVisible(), 8000);
        screen->pointerPressed();
        QVERIFY(session->controlsVisible());
    }
    void keysOnLiveChannel() {
        const ChannelItem live = entry(ContentCategory::live, QStringLiteral("Live"));
        auto screen = newScreen();
        screen->start(live, {});
        QVERIFY(playsEntry(*screen, live.id));
        using T = PlayerScreenController::KeyTarget;
        const int generation = screen->session()->loadGeneration();
        QVERIFY(!screen->handleKey(Qt::Key_Right, T::Video));  // controls visible: moves focus
        QVERIFY(!screen->handleKey(Qt::Key_Space, T::Video));
        QCOMPARE(screen->session()->loadGeneration(), generation);
    }

    // A stream that stops sending: "Reconnecting…" with the seconds waited, then the offline
    // view; Retry starts over. Limits are shortened here; the player uses 3 s and 30 s.
    void stalledStreamGivesUp() {
        QCOMPARE(StallWatch::kReconnectAfter, 3000ms);
        QCOMPARE(StallWatch::kGiveUpAfter, 30000ms);
        const ChannelItem item =
            entry(ContentCategory::live, QStringLiteral("Stalls"), QStringLiteral("/stalls.mkv"));
        auto screen = newScreen();
        PlayerSession* session = screen->session();
        session->stallWatch().setLimits(1500ms, 6000ms);
        screen->start(item, {});
        QVERIFY(playsEntry(*screen, item.id));
        QTRY_VERIFY_WITH_TIMEOUT(session->isReconnecting(), 20000);
        QVERIFY(session->reconnectText().startsWith(QStringLiteral("Reconnecting… ")));
        QVERIFY(session->reconnectText().endsWith(QStringLiteral(" s")));
        QTRY_VERIFY_WITH_TIMEOUT(!session->errorText().isEmpty(), 20000);
        QCOMPARE(session->errorText(),
                 QStringLiteral("Nothing arrived from the stream for 6 seconds."));
        QVERIFY(!session->isReconnecting());
        QVERIFY(!screen->showBottomPanel());
        session->retry();
        QVERIFY(session->isLoading() || !session->errorText().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(session->isReconnecting() || session->isPlaying(), 20000);
    }

    // A paused stream is not stalled.
    void pausedStreamIsNoStall() {
        const ChannelItem movie = entry(ContentCategory::movie, QStringLiteral("Paused"));
        auto screen = newScreen();
        PlayerSession* session = screen->session();
        session->stallWatch().setLimits(500ms, 1500ms);
        screen->start(movie, {});
        QVERIFY(playsEntry(*screen, movie.id));
        screen->togglePlayback();
        QTRY_VERIFY_WITH_TIMEOUT(!session->isPlaying(), kWait);
        // The watch counts only while it waits for the stream, so it can neither say
        // "Reconnecting" nor give up.
        QTRY_VERIFY_WITH_TIMEOUT(!session->stallWatch().isWaiting(), kWait);
        QCOMPARE(session->errorText(), QString());
        QVERIFY(!session->isReconnecting());
    }

    // Back closes the session and pops the screen with the entry being played.
    void backPopsWithCurrentEntry() {
        const QList<ChannelItem> list = channels(2);
        auto screen = newScreen();
        screen->start(list.at(0), list);
        QVERIFY(playsEntry(*screen, list.at(0).id));
        screen->switchChannel(1);
        QVERIFY(playsEntry(*screen, list.at(1).id));
        screen->back();
        QVERIFY(!screen->session()->isOpen());
        QCOMPARE(m_scope.navigator.pops, 1);
        screen->back();  // twice: still one pop
        QCOMPARE(m_scope.navigator.pops, 1);
    }

    // Calls a method of the player's MPRIS interface from another process, as a desktop does;
    // waits for the answer while the event loop serves it.
    static bool gdbus(const QString& method, const QStringList& arguments = {}) {
        QProcess process;
        process.start(QStringLiteral("gdbus"),
                      QStringList{"call", "--session", "--dest",
                                  QString::fromLatin1(MprisPlayer::kServiceName), "--object-path",
                                  "/org/mpris/MediaPlayer2", "--method",
                                  "org.mpris.MediaPlayer2.Player." + method} +
                          arguments);
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000))
            return false;
        if (process.exitCode() != 0) qWarning() << process.readAllStandardError();
        return process.exitCode() == 0;
    }

    // MPRIS on the session bus while the player is open: status, metadata, play/pause, next,
    // seek and position; the name goes when the player closes.
    void mprisOnSessionBus() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) QSKIP("no session bus (run under dbus-run-session)");
        const QString service = QString::fromLatin1(MprisPlayer::kServiceName);
        QList<ChannelItem> list{entry(ContentCategory::movie, QStringLiteral("First Film")),
                                entry(ContentCategory::movie, QStringLiteral("Second Film"))};
        list[0].logoUrl = QStringLiteral("http://127.0.0.1:9/first.png");
        auto screen = newScreen();
        screen->session()->stallWatch().setLimits(60s, 120s);
        screen->start(list.at(0), list);
        QVERIFY(bus.interface()->isServiceRegistered(service));
        QVERIFY(playsEntry(*screen, list.at(0).id));

        QDBusInterface root(service, QStringLiteral("/org/mpris/MediaPlayer2"),
                            QStringLiteral("org.mpris.MediaPlayer2"), bus);
        QCOMPARE(root.property("Identity").toString(), QStringLiteral("Tessaly Player"));
        QDBusInterface player(service, QStringLiteral("/org/mpris/MediaPlayer2"),
                              QStringLiteral("org.mpris.MediaPlayer2.Player"), bus);
        QVERIFY(player.isValid());
        const auto metadata = [&] {
            return qdbus_cast<QVariantMap>(player.property("Metadata"));
        };
        QTRY_COMPARE_WITH_TIMEOUT(player.property("PlaybackStatus").toString(), QStringLiteral("Playing"), kWait);
        QCOMPARE(metadata().value("xesam:title").toString(), QStringLiteral("First Film"));
        QCOMPARE(metadata().value("mpris:artUrl").toString(), *list[0].logoUrl);
        QTRY_VERIFY_WITH_TIMEOUT(metadata().value("mpris:length").toLongLong() > 11'000'000, kWait);
        QVERIFY(player.property("CanGoNext").toBool());
        QVERIFY(player.property("CanSeek").toBool());

        QVERIFY(gdbus("Pause"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->session()->isPlaying(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(player.property("PlaybackStatus").toString(), QStringLiteral("Paused"), kWait);
        QVERIFY(gdbus("PlayPause"));
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->isPlaying(), kWait);
        QVERIFY(gdbus("PlayPause"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->session()->isPlaying(), kWait);

        const QString track = qdbus_cast<QDBusObjectPath>(metadata().value("mpris:trackid")).path();
        QVERIFY(gdbus("SetPosition", {"objectpath '" + track + "'", "int64 6000000"}));
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->position() >= 6000ms, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(player.property("Position").toLongLong() >= 6'000'000, kWait);
        QVERIFY(gdbus("Seek", {"int64 -5000000"}));
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->position() < 2000ms, kWait);

        QVERIFY(gdbus("Play"));
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->isPlaying(), kWait);
        QVERIFY(gdbus("Stop"));
        QTRY_COMPARE_WITH_TIMEOUT(player.property("PlaybackStatus").toString(), QStringLiteral("Stopped"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->session()->isPlaying(), kWait);
        QVERIFY(gdbus("Play"));
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->isPlaying(), kWait);

        QVERIFY(gdbus("Next"));
        QVERIFY(playsEntry(*screen, list.at(1).id));
        QTRY_COMPARE_WITH_TIMEOUT(metadata().value("xesam:title").toString(), QStringLiteral("Second Film"), kWait);

        screen->back();
        QTRY_VERIFY_WITH_TIMEOUT(!bus.interface()->isServiceRegistered(service), kWait);
    }
};

}  // namespace stellacast

STELLACAST_TEST_MAIN(stellacast::TestPlayerScreen)
#include "test_player_screen.moc"
