// The playlist manager against real M3U sources, a real store and a cloud fixture on 127.0.0.1.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "await_task.h"
#include "core/utils/app_identity.h"
#include "data/services/app_preferences_service.h"
#include "data/services/cloud/playlist_api_service.h"
#include "data/services/local_database_service.h"
#include "fixture_http_server.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/cloud_sync_scheduler.h"
#include "presentation/providers/playlist_operation_chains.h"
#include "presentation/providers/playlists_notifier.h"
#include "test_main.h"

using namespace stellacast;
using test::awaitTask;
using test::failureOf;
using test::FixtureResponse;

namespace {

QByteArray m3u(int entries, const QString& prefix = QStringLiteral("c")) {
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < entries; ++i) {
        text += "#EXTINF:-1 group-title=\"News\"," + prefix.toUtf8() + QByteArray::number(i) +
                "\nhttp://127.0.0.1:9/" + prefix.toUtf8() + QByteArray::number(i) + ".ts\n";
    }
    return text;
}

// Pairs a status and body with a JSON content type, as the cloud fixture's /api.php answers.
FixtureResponse jsonAnswer(int status, const QByteArray& body) {
    FixtureResponse response{status, body};
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return response;
}

// Events heard on one manager's channel: "progress N", "success N", "error MESSAGE".
struct EventLog {
    QStringList events;
    void listen(PlaylistsNotifier* notifier) {
        QObject::connect(notifier, &PlaylistsNotifier::refreshResults, notifier,
                         [this](const PlaylistRefreshResult& r) {
                             // Each refreshResults emission becomes one string. A result without a
                             // count shows as -1, and a failure without a message shows as a bare
                             // "error ".
                             if (!r.isSuccess())
                                 events
                                     << QStringLiteral("error ") + r.message().value_or(QString());
                             else
                                 events << (r.isProgress() ? QStringLiteral("progress %1")
                                                           : QStringLiteral("success %1"))
                                               .arg(r.count().value_or(-1));
                         });
    }
};

}  // namespace

// The M3U source server lives for the whole run. init makes a new cloud fixture each time, so
// every test starts with no recorded cloud requests and the default answer.
class TestPlaylistsNotifier : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    test::FixtureHttpServer m_sources;
    std::unique_ptr<test::FixtureHttpServer> m_cloud;

    // Each container's store is seeded with device_id and device_key, which the cloud request body
    // is expected to carry; preferences go to prefs.ini in the temporary dir.
    std::unique_ptr<AppContainer> makeContainer(bool cloudSyncPending = false) {
        return std::make_unique<AppContainer>(AppContainer::Dependencies{
            [] {
                auto store = std::make_unique<test::InMemorySecureStore>();
                store->values.insert(QStringLiteral("device_id"),
                                     QStringLiteral("02:00:00:00:00:01"));
                store->values.insert(QStringLiteral("device_key"), QStringLiteral("KEY12345"));
                return store;
            },
            [this] { return std::make_unique<AppPreferencesService>(m_dir.filePath("prefs.ini")); },
            nullptr, cloudSyncPending, false, std::chrono::milliseconds(10)});
    }

    // Waits for the notifier's first list load, then returns whatever notifier the container holds
    // after that load.
    static PlaylistsNotifier* loaded(AppContainer& container) {
        PlaylistsNotifier* notifier = container.playlists();
        awaitTask(notifier->firstListLoaded());
        return container.playlists();
    }

    // True once the run's automatic check has decided: the check takes the run's flag before
    // anything else, and a turn on the serial chain comes only after any refresh it queued.
    static bool automaticCheckSettled(AppContainer& container) {
        // Here true means the check has not yet taken the run's flag, so the check is reported as
        // unsettled.
        if (container.operationChains().takeAutomaticRefreshCheck()) return false;
        awaitTask(container.operationChains().serial().enter());
        return true;
    }

    // Serves an M3U of the given size at path, with entries named after id, and returns a playlist
    // whose id and name are both id and whose URL points at that path.
    Playlist source(const QString& id, const QString& path, int entries) {
        m_sources.setResponse(path, FixtureResponse{200, m3u(entries, id)});
        Playlist playlist;
        playlist.id = id;
        playlist.name = id;
        playlist.m3uUrl = m_sources.url(path).toString();
        playlist.createdAt = Timestamp::now();
        return playlist;
    }

    static std::optional<Playlist> stored(AppContainer& c, const QString& id) {
        return awaitTask(c.service<LocalDatabaseService>().getPlaylist(id));
    }

private slots:
    // Deletes the app database and the prefs file so each test starts from an empty store.
    // STELLACAST_CLOUD_URL is pointed at the fresh cloud fixture, which answers playlist_id 42
    // unless a test changes it.
    void init() {
        QFile::remove(QDir(appDataDirectory()).filePath(QStringLiteral("stellacast.db")));
        QFile::remove(m_dir.filePath("prefs.ini"));
        m_cloud = std::make_unique<test::FixtureHttpServer>();
        m_cloud->setResponse(QStringLiteral("/api.php"), jsonAnswer(200, "{\"playlist_id\":42}"));
        qputenv("STELLACAST_CLOUD_URL", m_cloud->url({}).toString().toUtf8());
    }

    // Chunks of at least 2,000, progress after the first batch and then every 5,000.
    void refreshEvents_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QStringList>("events");
        // With 10,600 entries the first progress comes at 500, then after each further 5,000
        // (5,500 and 10,500), and success carries the full count. With 1,200 entries only the
        // first report appears before success.
        QTest::newRow("10,600 in batches of 500")
            << 10600
            << QStringList{"progress 500", "progress 5500", "progress 10500", "success 10600"};
        QTest::newRow("1,200") << 1200 << QStringList{"progress 500", "success 1200"};
    }
    void refreshEvents() {
        QFETCH(int, entries);
        QFETCH(QStringList, events);
        auto container = makeContainer();
        const Playlist playlist = source(QStringLiteral("p1"), QStringLiteral("/p1.m3u"), entries);
        awaitTask(container->service<LocalDatabaseService>().upsertPlaylist(playlist));
        PlaylistsNotifier* notifier = loaded(*container);
        EventLog log;
        log.listen(notifier);
        // Collects every loading mark seen on each change, proving only p1 was ever marked; the
        // next checks prove the mark is cleared at the end.
        QSet<QString> marksSeen;
        connect(container.get(), &AppContainer::playlistLoadingChanged, this,
                [&] { marksSeen += container->playlistLoading(); });
        awaitTask(notifier->selectAndLoad(playlist));
        QCOMPARE(log.events, events);
        QCOMPARE(marksSeen, QSet<QString>{QStringLiteral("p1")});
        QVERIFY(container->playlistLoading().isEmpty());
        QCOMPARE(awaitTask(container->service<LocalDatabaseService>().countChannels()), entries);
        // A successful load stamps lastRefreshedAt both in the store and in the notifier's list.
        QVERIFY(stored(*container, QStringLiteral("p1"))->lastRefreshedAt);
        QVERIFY(container->playlists()->list().value(0).lastRefreshedAt);
    }

    // A first good refresh sets the time. The second fails with a 404 and must give exactly one
    // error, free of an "Exception: " prefix. The store is then left with no channels and the
    // earlier refresh time.
    void failedDownloadKeepsOldRefreshTime() {
        auto container = makeContainer();
        Playlist playlist = source(QStringLiteral("p1"), QStringLiteral("/p1.m3u"), 10);
        awaitTask(container->service<LocalDatabaseService>().upsertPlaylist(playlist));
        PlaylistsNotifier* notifier = loaded(*container);
        awaitTask(notifier->refreshPlaylist(playlist));
        const auto before = stored(*container, QStringLiteral("p1"))->lastRefreshedAt;
        m_sources.setResponse(QStringLiteral("/p1.m3u"), FixtureResponse{404, "gone"});
        EventLog log;
        log.listen(container->playlists());
        awaitTask(container->playlists()->refreshPlaylist(playlist));
        QCOMPARE(log.events.size(), 1);
        QVERIFY(log.events[0].startsWith(QStringLiteral("error ")));
        QVERIFY(!log.events[0].contains(QStringLiteral("Exception: ")));
        QCOMPARE(awaitTask(container->service<LocalDatabaseService>().countChannels()), 0);
        QCOMPARE(stored(*container, QStringLiteral("p1"))->lastRefreshedAt, before);
    }

    // Two loads started back to back: a is never stamped as refreshed, and only b's 5 channels
    // remain in the store.
    void twoQuickLoadsRunOneAfterTheOther() {
        auto container = makeContainer();
        const Playlist a = source(QStringLiteral("a"), QStringLiteral("/a.m3u"), 3000);
        const Playlist b = source(QStringLiteral("b"), QStringLiteral("/b.m3u"), 5);
        awaitTask(container->service<LocalDatabaseService>().upsertPlaylist(a));
        awaitTask(container->service<LocalDatabaseService>().upsertPlaylist(b));
        PlaylistsNotifier* notifier = loaded(*container);
        auto first = notifier->selectAndLoad(a);
        auto second = notifier->selectAndLoad(b);
        awaitTask(first);
        awaitTask(second);
        QVERIFY(!stored(*container, QStringLiteral("a"))->lastRefreshedAt);
        QVERIFY(stored(*container, QStringLiteral("b"))->lastRefreshedAt);
        QCOMPARE(awaitTask(container->service<LocalDatabaseService>().countChannels()), 5);
    }

    // A load running on a discarded manager and one started on its successor never overlap;
    // the old channel's listeners hear nothing after the discard.
    void recreationKeepsTheOrder() {
        auto container = makeContainer();
        Playlist a = source(QStringLiteral("a"), QStringLiteral("/a.m3u"), 4000);
        // The 400 ms delay keeps a's download in flight while the manager is replaced.
        FixtureResponse slow{200, m3u(4000, QStringLiteral("a"))};
        slow.delayMs = 400;
        m_sources.setResponse(QStringLiteral("/a.m3u"), slow);
        const Playlist b = source(QStringLiteral("b"), QStringLiteral("/b.m3u"), 7);
        awaitTask(container->service<LocalDatabaseService>().upsertPlaylist(a));
        awaitTask(container->service<LocalDatabaseService>().upsertPlaylist(b));
        PlaylistsNotifier* old = loaded(*container);
        EventLog oldLog;
        oldLog.listen(old);
        auto first = old->selectAndLoad(a);
        // Waits until a's load has marked itself loading, so the discard happens mid-load.
        QTRY_VERIFY(container->playlistLoading().contains(QStringLiteral("a")));
        container->invalidatePlaylists();
        PlaylistsNotifier* fresh = loaded(*container);
        QVERIFY(fresh != old);
        EventLog freshLog;
        freshLog.listen(fresh);
        auto second = fresh->selectAndLoad(b);
        awaitTask(first);
        awaitTask(second);
        QVERIFY(oldLog.events.isEmpty());
        // Seven entries fit in the first batch, so both the progress and the success report 7.
        QCOMPARE(freshLog.events, (QStringList{"progress 7", "success 7"}));
        QVERIFY(container->playlistLoading().isEmpty());
        // The discarded load leaves no trace: a has no refresh time and only b's 7 channels are
        // stored.
        QVERIFY(!stored(*container, QStringLiteral("a"))->lastRefreshedAt);
        QCOMPARE(awaitTask(container->service<LocalDatabaseService>().countChannels()), 7);
    }

    // everyDay: 24 hours old is refreshed silently at start, 23 hours is not; once per run.
    void automaticRefresh_data() {
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("23 h") << 23 << false;
        QTest::newRow("24 h") << 24 << true;
    }
    void automaticRefresh() {
        QFETCH(int, hoursAgo);
        QFETCH(bool, refreshed);
        Playlist playlist = source(QStringLiteral("p"), QStringLiteral("/p.m3u"), 3);
        // Sets the refresh time hoursAgo in the past. For example, 24 gives 86,400 seconds back,
        // which everyDay counts as due, while 23 gives 82,800 seconds, which it does not.
        const Timestamp then{QDateTime::currentDateTime().addSecs(-3600 * hoursAgo), 0};
        playlist.lastRefreshedAt = then;
        {
            // The playlist is written through a separate container that is destroyed before the
            // tested one is made, so the tested container starts with it already stored.
            auto seed = makeContainer();
            awaitTask(seed->service<LocalDatabaseService>().upsertPlaylist(playlist));
        }
        auto container = makeContainer();
        container->service<AppPreferencesService>().setAutoUpdateInterval(
            AutoUpdateInterval::everyDay);
        // marked records whether any playlist was ever shown as loading. The automatic refresh
        // must stay silent, with no marks and no events.
        bool marked = false;
        connect(container.get(), &AppContainer::playlistLoadingChanged, this,
                [&] { marked = marked || !container->playlistLoading().isEmpty(); });
        EventLog log;
        log.listen(container->playlists());
        loaded(*container);
        if (refreshed) {
            QTRY_VERIFY(stored(*container, QStringLiteral("p"))->lastRefreshedAt != then);
            QTRY_COMPARE(awaitTask(container->service<LocalDatabaseService>().countChannels()), 3);
        } else {
            // In the 23 h case, waits for the check to finish before asserting that nothing
            // changed.
            QVERIFY(automaticCheckSettled(*container));
            QCOMPARE(stored(*container, QStringLiteral("p"))->lastRefreshedAt, then);
        }
        QVERIFY(log.events.isEmpty());
        QVERIFY(!marked);
        // A second reload in the same run does not check again.
        awaitTask(container->service<LocalDatabaseService>().upsertPlaylist(playlist));
        awaitTask(container->playlists()->reload());
        QVERIFY(automaticCheckSettled(*container));
        QCOMPARE(stored(*container, QStringLiteral("p"))->lastRefreshedAt, then);
    }

    // A blank name gets a generated "Playlist NNNN" whose first digit is not zero. A get.php link
    // with username and password is stored as an Xtream playlist. The add is mirrored to the
    // cloud, whose playlist_id 42 becomes the serverId.
    void addingConvertsLinksAndMirrors() {
        auto container = makeContainer();
        PlaylistsNotifier* notifier = loaded(*container);
        awaitTask(
            notifier->addM3u(QStringLiteral("  "),
                             QStringLiteral("http://tv.example/get.php?username=u&password=p")));
        const QList<Playlist> list =
            awaitTask(container->service<LocalDatabaseService>().getPlaylists());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].type, PlaylistType::xtream);
        QVERIFY(QRegularExpression(QStringLiteral("^Playlist [1-9][0-9]{3}$"))
                    .match(list[0].name)
                    .hasMatch());
        QVERIFY(list[0].cloudSynced);
        QCOMPARE(list[0].serverId, QStringLiteral("42"));
        const auto requests = m_cloud->requests();
        QCOMPARE(requests.size(), 1);
        QVERIFY(requests[0].body.startsWith(
            "{\"device_id\":\"02:00:00:00:00:01\",\"device_key\":\"KEY12345\""));

        // A cloud service that is down leaves the new playlist unsynced, never undone.
        qputenv("STELLACAST_CLOUD_URL", "http://127.0.0.1:9");
        // With the cloud URL on a port where nothing answers, the second add still lands locally,
        // giving two playlists, and the first one returned is unsynced.
        auto offline = makeContainer();
        awaitTask(loaded(*offline)->addXtream(QStringLiteral("Mine"), QStringLiteral("http://h"),
                                              QStringLiteral("u"), QStringLiteral("p")));
        const auto mine = awaitTask(offline->service<LocalDatabaseService>().getPlaylists());
        QCOMPARE(mine.size(), 2);
        QVERIFY(!mine[0].cloudSynced);
    }

    void deletingAServerPlaylist_data() {
        QTest::addColumn<bool>("cloudFails");
        QTest::newRow("cloud answers") << false;
        QTest::newRow("cloud fails") << true;
    }
    // srv_42 leads to a delete_playlist request with playlist_id 42. The local row and the list
    // entry are removed whether the cloud answers 200 or 500.
    void deletingAServerPlaylist() {
        QFETCH(bool, cloudFails);
        if (cloudFails) m_cloud->setResponse(QStringLiteral("/api.php"), jsonAnswer(500, "{}"));
        auto container = makeContainer();
        Playlist playlist = source(QStringLiteral("srv_42"), QStringLiteral("/s.m3u"), 1);
        awaitTask(container->service<LocalDatabaseService>().upsertPlaylist(playlist));
        awaitTask(loaded(*container)->deletePlaylist(QStringLiteral("srv_42")));
        const auto requests = m_cloud->requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].path, QByteArray("/api.php?action=delete_playlist"));
        QVERIFY(requests[0].body.endsWith(",\"playlist_id\":\"42\"}"));
        QVERIFY(!stored(*container, QStringLiteral("srv_42")));
        QCOMPARE(container->playlists()->count(), 0);
    }

    // Setting a PIN needs a serverId: without one the call fails with the sync message before any
    // cloud request. With serverId 5 an ok answer stores hasPin. A 403 on removal surfaces the
    // cloud's error text and keeps hasPin.
    void pinOperations() {
        auto container = makeContainer();
        Playlist unsynced = source(QStringLiteral("local"), QStringLiteral("/l.m3u"), 1);
        awaitTask(container->service<LocalDatabaseService>().upsertPlaylist(unsynced));
        PlaylistsNotifier* notifier = loaded(*container);
        QCOMPARE(failureOf(notifier->setPin(unsynced, QStringLiteral("1234"))),
                 QStringLiteral("This playlist hasn't finished syncing to the server yet — "
                                "connect to the internet and try again."));
        QVERIFY(m_cloud->requests().isEmpty());

        Playlist synced = unsynced;
        synced.serverId = QStringLiteral("5");
        m_cloud->setResponse(QStringLiteral("/api.php"), jsonAnswer(200, "{\"ok\":true}"));
        awaitTask(notifier->setPin(synced, QStringLiteral("1234")));
        QVERIFY(stored(*container, QStringLiteral("local"))->hasPin);
        QTRY_VERIFY(container->playlists()->list().value(0).hasPin);
        m_cloud->setResponse(QStringLiteral("/api.php"),
                             jsonAnswer(403, "{\"error\":\"Incorrect PIN.\"}"));
        QCOMPARE(failureOf(notifier->removePin(synced, QStringLiteral("0000"))),
                 QStringLiteral("Incorrect PIN."));
        QVERIFY(stored(*container, QStringLiteral("local"))->hasPin);
    }

    // The synchronisation: a merged list recreates the manager; no list changes nothing.
    void synchronisationRuns() {
        auto container = makeContainer();
        Playlist local = source(QStringLiteral("local"), QStringLiteral("/l.m3u"), 1);
        local.serverId = QStringLiteral("3");  // synced once, since deleted on the service
        awaitTask(container->service<LocalDatabaseService>().upsertPlaylist(local));
        PlaylistsNotifier* first = loaded(*container);
        CloudSyncScheduler scheduler(*container);

        // An HTML body and a null playlists field both count as no list: runOnce answers false,
        // the same notifier stays and the local playlist survives.
        for (const QByteArray& fault :
             {QByteArray("<html>down</html>"), QByteArray("{\"playlists\":null}")}) {
            m_cloud->setResponse(QStringLiteral("/api.php"), jsonAnswer(200, fault));
            QVERIFY(!awaitTask(scheduler.runOnce()));
            QCOMPARE(container->playlists(), first);
            QVERIFY(stored(*container, QStringLiteral("local")));
        }

        FixtureResponse list = jsonAnswer(200, "{\"playlists\":[{\"id\":8,\"name\":\"Cloud\"}]}");
        // The 200 ms delay keeps the first run in flight, so a second runOnce overlaps it and
        // returns false at once.
        list.delayMs = 200;
        m_cloud->setResponse(QStringLiteral("/api.php"), list);
        auto running = scheduler.runOnce();
        QVERIFY(!awaitTask(scheduler.runOnce()));  // never two at once
        QVERIFY(awaitTask(running));
        // Three requests in total: one for each faulty answer and one for the good run, while the
        // overlapping call sent none.
        QCOMPARE(m_cloud->requests().size(), 3);
        PlaylistsNotifier* second = loaded(*container);
        QVERIFY(second != first);
        QCOMPARE(second->count(), 1);
        // The merged list replaces the local playlist with the cloud's entry 8, stored under the
        // id srv_8.
        QCOMPARE(second->list()[0].id, QStringLiteral("srv_8"));
    }

    void shellWaitsAtMostThreeSecondsForTheFirstRun() {
        auto container = makeContainer(true);
        QElapsedTimer clock;
        clock.start();
        // With a first sync pending, the wait ends no sooner than about 2.8 s and well before 10
        // s. These bounds leave room for timer slack around a three-second limit.
        awaitTask(container->waitForFirstCloudSync());
        QVERIFY(clock.elapsed() >= 2800);
        QVERIFY(clock.elapsed() < 10000);
    }
};

STELLACAST_TEST_MAIN(TestPlaylistsNotifier)
#include "test_playlists_notifier.moc"
