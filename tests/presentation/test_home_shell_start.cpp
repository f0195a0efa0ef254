/*
 * Tests how the home shell decides at start-up whether to push the Playlists screen. It waits for
 * the playlist list, and for the first cloud sync when one is pending. It then pushes Playlists
 * unless some stored playlist both has a refresh time and has entries. Each test writes the
 * database through one container and reads it through another, as after a restart, while the UI
 * services live in members so pushes can be counted. Other tests cover converting stored M3U links
 * that are Xtream accounts, a corrupt database, one decision per shell, hidden or destroyed
 * shells, and replacing the list manager together with its section views.
 */
#include <QCoro/QCoroTask>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "await_task.h"
#include "core/utils/app_identity.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/screens/home/home_shell_controller.h"
#include "recording_ui_services.h"
#include "test_main.h"

using namespace stellacast;

namespace {

// One stored row: the playlist id, whether it gets a refresh time, how many entries are written,
// and its M3U link; rows such as {"a", true, 0} fill these in that order.
struct StoredPlaylist {
    QString id;
    bool refreshed = false;
    int entries = 0;
    QString m3uUrl = QStringLiteral("http://127.0.0.1:9/list.m3u");
};

Playlist makePlaylist(const StoredPlaylist& p, int minutesAgo) {
    Playlist playlist;
    playlist.id = p.id;
    playlist.name = QStringLiteral("List ") + p.id;
    playlist.type = PlaylistType::m3u;
    playlist.m3uUrl = p.m3uUrl;
    // createdAt lies minutesAgo minutes in the past.
    playlist.createdAt = Timestamp{QDateTime::currentDateTime().addSecs(-60 * minutesAgo), 0};
    // Only refreshed rows get lastRefreshedAt, set to now; the others leave it unset.
    if (p.refreshed) playlist.lastRefreshedAt = Timestamp::now();
    return playlist;
}

// Entry ids are the playlist id, a dash and the index, e.g. "b-0" and "b-1"; the category is left
// at its default, which the live count in the last test includes.
QList<ChannelItem> makeEntries(const QString& playlistId, int count) {
    QList<ChannelItem> items;
    for (int i = 0; i < count; ++i) {
        ChannelItem item;
        item.id = playlistId + QStringLiteral("-") + QString::number(i);
        item.playlistId = playlistId;
        item.name = QStringLiteral("Channel ") + QString::number(i);
        item.streamUrl = QStringLiteral("http://127.0.0.1:9/") + item.id;
        items.append(item);
    }
    return items;
}

}  // namespace

// Lets a QList<StoredPlaylist> column be held in QTest data rows.
Q_DECLARE_METATYPE(QList<StoredPlaylist>)

class TestHomeShellStart : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The recorders are members, so pushes from every container made in a test land in the same
    // lists.
    test::RecordingNavigator m_navigator;
    test::RecordingSheets m_sheets;
    test::RecordingNotices m_notices;
    test::RecordingDialogs m_dialogs;

    // The database file the containers use; init deletes it together with its -wal and -shm files.
    static QString dbPath() {
        return QDir(appDataDirectory()).filePath(QStringLiteral("stellacast.db"));
    }

    // Each container gets an in-memory secure store and a preferences file in the temporary
    // directory; with cloudSyncPending true, the shell also waits for markFirstCloudSyncFinished.
    std::unique_ptr<AppContainer> makeContainer(bool cloudSyncPending = false) {
        auto container = std::make_unique<AppContainer>(AppContainer::Dependencies{
            [] { return std::make_unique<test::InMemorySecureStore>(); },
            [this] { return std::make_unique<AppPreferencesService>(m_dir.filePath("prefs.ini")); },
            nullptr, cloudSyncPending});
        container->setUiServices(&m_navigator, &m_notices, &m_dialogs, &m_sheets);
        return container;
    }

    // Fills a fresh store through its own container, so the shell's container reads a file
    // written by someone else, as after a restart.
    void store(const QList<StoredPlaylist>& playlists) {
        // The writer container goes away when store returns, before the tested container is made.
        auto writer = makeContainer();
        LocalDatabaseService& db = writer->service<LocalDatabaseService>();
        int minutes = 0;
        for (const StoredPlaylist& p : playlists) {
            // ++minutes gives the first row 1 minute and the second 2, so later rows were created
            // earlier.
            test::awaitTask(db.upsertPlaylist(makePlaylist(p, ++minutes)));
            // Entries are written only for rows that ask for them, which keeps "refreshed but
            // empty" empty.
            if (p.entries > 0)
                test::awaitTask(db.insertChannelsChunk(makeEntries(p.id, p.entries), 0));
        }
    }

private slots:
    void init() {
        // Clearing the pushes and deleting the database files gives each test and each data row an
        // empty start.
        m_navigator.pushed.clear();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(dbPath() + QLatin1String(suffix));
    }

    void start_data() {
        QTest::addColumn<QList<StoredPlaylist>>("playlists");
        QTest::addColumn<bool>("opensPlaylists");
        QTest::newRow("no playlists") << QList<StoredPlaylist>{} << true;
        QTest::newRow("never refreshed, even with entries")
            << QList<StoredPlaylist>{{"a", false, 0}, {"b", false, 5}} << true;
        QTest::newRow("refreshed but empty") << QList<StoredPlaylist>{{"a", true, 0}} << true;
        QTest::newRow("one usable among others")
            << QList<StoredPlaylist>{{"a", true, 0}, {"b", false, 3}, {"c", true, 2}} << false;
        QTest::newRow("only usable one") << QList<StoredPlaylist>{{"a", true, 1}} << false;
        // A stored M3U link that is really an Xtream account becomes an Xtream playlist that
        // is no longer loaded, whatever entries it still has.
        QTest::newRow("converted link is not loaded")
            << QList<StoredPlaylist>{{"a", true, 4,
                                      "http://127.0.0.1:8080/get.php?username=u&password=p"}}
            << true;
    }
    void start() {
        QFETCH(QList<StoredPlaylist>, playlists);
        QFETCH(bool, opensPlaylists);
        store(playlists);

        auto container = makeContainer();
        HomeShellController shell;
        shell.setContainer(container.get());
        // start ends once the shell has decided, so the pushes can be counted right after awaiting
        // it.
        test::awaitTask(shell.start());
        if (opensPlaylists) {
            QCOMPARE(m_navigator.pushed.size(), 1);
            QCOMPARE(m_navigator.pushed.first().screen(), Screen::Playlists);
            QCOMPARE(m_navigator.pushed.first().arguments().value("openAddSheet"), QVariant(false));
        } else {
            QVERIFY(m_navigator.pushed.isEmpty());
        }
        QCOMPARE(container->playlists()->state(), PlaylistsNotifier::State::Loaded);
        // The list holds every stored playlist, usable or not, including a converted one.
        QCOMPARE(container->playlists()->count(), playlists.size());
    }

    // The list loads once per manager: the home shell waits for that load instead of starting
    // another, so the conversion writes the password to the keyring once.
    void convertedPlaylistIsStoredAsXtream() {
        // The credentials are encoded in the link; the conversion decodes %20 and + to spaces and
        // drops the :443 port from the https host.
        store({{"a", true, 1, "https://tv.example:443/get.php?username=u%20x&password=p+q"}});
        auto container = makeContainer();
        HomeShellController shell;
        shell.setContainer(container.get());
        test::awaitTask(shell.start());
        // Waiting for the first list makes sure the conversion has finished before the keyring is
        // read.
        test::awaitTask(container->playlists()->firstListLoaded());
        auto& keyring = dynamic_cast<test::InMemorySecureStore&>(container->service<SecureStore>());
        // A single write shows the shell reused the manager's one load instead of loading again.
        QCOMPARE(keyring.writeCount, 1);
        // The password is stored under "xtream_pw_" followed by the playlist id.
        QCOMPARE(keyring.values.value("xtream_pw_a"), QStringLiteral("p q"));
        const Playlist converted = container->playlists()->list().value(0);
        QCOMPARE(converted.type, PlaylistType::xtream);
        QCOMPARE(converted.xtreamHost, std::optional<QString>("https://tv.example"));
        QCOMPARE(converted.xtreamUsername, std::optional<QString>("u x"));
        // The link and refresh time are cleared, so the converted playlist counts as not loaded.
        QVERIFY(!converted.m3uUrl);
        QVERIFY(!converted.lastRefreshedAt);
        // The database row is checked as well, not only the in-memory list.
        const auto stored = test::awaitTask(container->service<LocalDatabaseService>().getPlaylist("a"));
        QVERIFY(stored);
        QCOMPARE(stored->type, PlaylistType::xtream);
        QVERIFY(!stored->lastRefreshedAt);
    }

    void failedListPushesNothing() {
        // A file that is not a database makes the first load fail.
        QDir().mkpath(QFileInfo(dbPath()).path());
        // 8192 bytes of 'x' at the database path cannot be opened as a database.
        QFile garbage(dbPath());
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(8192, 'x'));
        garbage.close();

        auto container = makeContainer();
        HomeShellController shell;
        shell.setContainer(container.get());
        test::awaitTask(shell.start());
        // The failed load leaves the state at Failed with a message, and the shell pushes nothing.
        QCOMPARE(container->playlists()->state(), PlaylistsNotifier::State::Failed);
        QVERIFY(!container->playlists()->errorMessage().isEmpty());
        QVERIFY(m_navigator.pushed.isEmpty());
    }

    void runsOncePerShell() {
        auto container = makeContainer();
        HomeShellController shell;
        shell.setContainer(container.get());
        test::awaitTask(shell.start());
        test::awaitTask(shell.start());  // ends at once: this shell has decided
        // Neither the second start nor firstFrameShown pushes again.
        shell.firstFrameShown();
        QCOMPARE(m_navigator.pushed.size(), 1);
        QVERIFY(shell.hasStarted());

        // A new shell decides again.
        HomeShellController another;
        // The decision belongs to the shell, not the container: a second shell on the same
        // container pushes Playlists again.
        another.setContainer(container.get());
        test::awaitTask(another.start());
        QCOMPARE(m_navigator.pushed.size(), 2);
    }

    void waitsForTheFirstCloudSync() {
        auto container = makeContainer(/*cloudSyncPending=*/true);
        HomeShellController shell;
        shell.setContainer(container.get());
        auto running = shell.start();
        // With the (empty) list loaded, only the synchronisation holds the shell back.
        QTRY_COMPARE(container->playlists()->state(), PlaylistsNotifier::State::Loaded);
        // processEvents lets the task run on, so isReady staying false shows it is really waiting
        // for the sync.
        QCoreApplication::processEvents();
        QVERIFY(!running.isReady());
        QVERIFY(m_navigator.pushed.isEmpty());
        container->markFirstCloudSyncFinished();
        test::awaitTask(running);
        QCOMPARE(m_navigator.pushed.size(), 1);
    }

    void shellGoneWhileWaitingPushesNothing() {
        auto container = makeContainer(/*cloudSyncPending=*/true);
        auto shell = std::make_unique<HomeShellController>();
        shell->setContainer(container.get());
        auto running = shell->start();
        // Hiding the shell while it waits makes start end without pushing once the sync finishes.
        shell->setShown(false);
        container->markFirstCloudSyncFinished();
        test::awaitTask(running);  // it ended: no later step can push
        // The shell is destroyed only after its task has ended, and nothing was pushed at any
        // point.
        shell.reset();
        QVERIFY(m_navigator.pushed.isEmpty());
    }

    void hiddenShellDoesNotStart() {
        auto container = makeContainer();
        HomeShellController shell;
        shell.setContainer(container.get());
        // A shell hidden before start neither starts nor pushes.
        shell.setShown(false);
        test::awaitTask(shell.start());
        QVERIFY(!shell.hasStarted());
        QVERIFY(m_navigator.pushed.isEmpty());
    }

    void recreatedManagerReloadsTheList() {
        store({{"a", true, 1}});
        auto container = makeContainer();
        PlaylistsNotifier* first = container->playlists();
        // A fresh container's manager is already loading before anyone waits on it.
        QCOMPARE(first->state(), PlaylistsNotifier::State::Loading);
        auto waiting = first->firstListLoaded();
        QSignalSpy changed(container.get(), &AppContainer::playlistsChanged);
        // Replacing the manager emits playlistsChanged once and releases the pending wait on the
        // old one.
        container->invalidatePlaylists();
        // Whoever waited for the discarded manager's list is let go, to ask the new one.
        test::awaitTask(waiting);
        PlaylistsNotifier* second = container->playlists();
        QVERIFY(second != first);
        QCOMPARE(changed.count(), 1);
        // The new manager loads the stored list by itself.
        QTRY_COMPARE(second->state(), PlaylistsNotifier::State::Loaded);
        QCOMPARE(second->count(), 1);
        // Lookups by id use the current list, and an unknown id finds nothing.
        QVERIFY(container->playlistById("a"));
        QVERIFY(!container->playlistById("zzz"));
    }

    void sectionViewsFollowThePlaylistList() {
        store({{"a", true, 3}});
        auto container = makeContainer();
        QTRY_COMPARE(container->playlists()->state(), PlaylistsNotifier::State::Loaded);
        // Each call runs a fresh query through the container and returns the number of live
        // entries.
        const auto liveCount = [&container] {
            return test::awaitTask(container->channelsByCategory(ContentCategory::live)).size();
        };
        QCOMPARE(liveCount(), 3);
        // Entries written behind the container's back stay unseen while the view is kept...
        test::awaitTask(
            container->service<LocalDatabaseService>().insertChannelsChunk(makeEntries("b", 2), 3));
        QCOMPARE(liveCount(), 3);
        // ...until the playlist list changes.
        container->invalidatePlaylists();
        // After the playlists are invalidated, the view also sees b's two entries: 3 + 2 = 5.
        QCOMPARE(liveCount(), 5);
    }
};

STELLACAST_TEST_MAIN(TestHomeShellStart)
#include "test_home_shell_start.moc"
