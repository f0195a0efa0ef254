// The reorder screen's working order and the programme guide views over a real store and a
// fixture Xtream Codes server.
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include "await_task.h"
#include "core/utils/app_identity.h"
#include "data/services/app_preferences_service.h"
#include "data/services/epg_service.h"
#include "data/services/local_database_service.h"
#include "fixture_xtream_server.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/screens/browse/content_browser_controller.h"
#include "presentation/screens/guide/guide_controller.h"
#include "presentation/screens/reorder/reorder_controller.h"
#include "browse_test_scope.h"
#include "test_main.h"
#include "xtream_test_support.h"

using namespace stellacast;

namespace {

QList<ReorderableEntry> entries(const QStringList& ids) {
    QList<ReorderableEntry> list;
    for (const QString& id : ids) list.append({id, id, QStringLiteral("1 Live")});
    return list;
}

QStringList ids(const ReorderController& order) {
    QStringList list;
    for (const ReorderableEntry& e : order.items()) list << e.id;
    return list;
}

// A live channel of one playlist, with a stream id.
ChannelItem liveChannel(const QString& playlistId, const QString& name) {
    ChannelItem channel;
    channel.id = "c1";
    channel.playlistId = playlistId;
    channel.name = name;
    channel.streamUrl = "http://127.0.0.1:9/1";
    channel.streamId = "101";
    return channel;
}

QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

}  // namespace

class TestBrowseViews : public QObject {
    Q_OBJECT

    test::BrowseTestScope m_scope;
    test::RecordingNavigator& m_navigator = m_scope.navigator;
    test::RecordingSheets& m_sheets = m_scope.sheets;
    AppContainer* m_container = nullptr;

    // The container with these playlists stored and its playlist list loaded.
    void loadPlaylists(const QList<Playlist>& playlists) {
        LocalDatabaseService& db = m_container->service<LocalDatabaseService>();
        for (const Playlist& p : playlists) test::awaitTask(db.upsertPlaylist(p));
        test::awaitTask(m_container->playlists()->firstListLoaded());
        QCOMPARE(m_container->playlists()->count(), playlists.size());
    }

private slots:
    void init() {
        m_scope.reset();
        m_container = m_scope.container.get();
    }
    void cleanup() { m_scope.container.reset(); }

    // A drag reports the new index counting the row still in its old place.
    void dragMoves_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("result");
        QTest::addColumn<bool>("dirty");
        QTest::newRow("first below C") << 0 << 3 << QStringList{"B", "C", "A", "D"} << true;
        QTest::newRow("last to the top") << 3 << 0 << QStringList{"D", "A", "B", "C"} << true;
        QTest::newRow("to the end") << 1 << 4 << QStringList{"A", "C", "D", "B"} << true;
        QTest::newRow("onto itself") << 2 << 3 << QStringList{"A", "B", "C", "D"} << false;
    }
    void dragMoves() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, result);
        QFETCH(bool, dirty);
        ReorderController order;
        order.setItems(entries({"A", "B", "C", "D"}));
        order.moveRow(from, to);
        QCOMPARE(ids(order), result);
        QCOMPARE(order.canSave(), dirty);
    }

    // Ticks alone change nothing; Move to top keeps the ticked entries' relative order,
    // whatever order they were ticked in, and clears the selection.
    void ticksAndMoveToTop() {
        ReorderController order;
        order.setItems(entries({"A", "B", "C", "D", "E"}));
        order.toggleSelected("D");
        order.toggleSelected("B");
        order.toggleSelected("C");
        order.toggleSelected("C");
        QCOMPARE(order.selectedCount(), 2);
        QVERIFY(!order.canSave());
        QVERIFY(order.save().isEmpty());
        order.moveSelectedToTop();
        QCOMPARE(ids(order), (QStringList{"B", "D", "A", "C", "E"}));
        QCOMPARE(order.selectedCount(), 0);
        QVERIFY(order.canSave());
        QCOMPARE(order.save(), (QStringList{"B", "D", "A", "C", "E"}));
        QVERIFY(order.isSaving());
        QVERIFY(!order.canSave());

        // Moving every entry to the top keeps the order but may be saved.
        order.setItems(entries({"A", "B"}));
        order.toggleSelected("B");
        order.toggleSelected("A");
        order.moveSelectedToTop();
        QCOMPARE(ids(order), (QStringList{"A", "B"}));
        QVERIFY(order.canSave());

        ReorderController empty;
        empty.setItems({});
        QCOMPARE(empty.rowCount(), 0);
        QVERIFY(!empty.canSave());
    }

    // The browser's reorder button: the visible groups go in, the saved order comes back; it
    // is stored, the sort becomes custom and the groups follow it.
    void browserStoresReorder() {
        LocalDatabaseService& db = m_container->service<LocalDatabaseService>();
        QList<ChannelItem> items;
        for (const char* group : {"News", "Sports", "Kids"}) {
            ChannelItem item;
            item.id = QString::fromLatin1(group);
            item.playlistId = "p1";
            item.name = item.id;
            item.streamUrl = "http://127.0.0.1:9/" + item.id;
            item.groupName = item.id;
            items.append(item);
        }
        test::awaitTask(db.insertChannelsChunk(items, 0));
        ContentBrowserController browser;
        browser.setContainer(m_container);
        test::awaitTask(browser.init());
        m_navigator.results.enqueue(QStringList{"Kids", "News", "Sports"});
        test::awaitTask(browser.openGroupReorder());

        QCOMPARE(m_navigator.pushed.size(), 1);
        const Route& route = m_navigator.pushed.first();
        QCOMPARE(route.screen(), Screen::Reorder);
        QCOMPARE(route.arguments().value("title").toString(), QStringLiteral("Reorder Categories"));
        const QVariantList given = route.arguments().value("entries").toList();
        QCOMPARE(given.size(), 3);
        QCOMPARE(given[1].toMap().value("subtitle").toString(), QStringLiteral("1 Live"));

        auto& prefs = m_container->service<AppPreferencesService>();
        QCOMPARE(prefs.customGroupOrder("live"), (QStringList{"Kids", "News", "Sports"}));
        QCOMPARE(prefs.contentSortOrder(), ContentSortOrder::custom);
        QCOMPARE(browser.sortOrder(), ContentSortOrder::custom);
        QCOMPARE(browser.channelOrder(), ChannelOrder::custom);
        QCOMPARE(browser.groups()->groups().first().name, QStringLiteral("Kids"));

        // Back without saving stores nothing.
        prefs.setContentSortOrder(ContentSortOrder::nameAsc);
        test::awaitTask(browser.openGroupReorder());
        QCOMPARE(prefs.contentSortOrder(), ContentSortOrder::nameAsc);
    }

    // An M3U channel has no guide: no now-playing line, and the sheet's list stays empty.
    void m3uChannelHasNoGuide() {
        Playlist playlist;
        playlist.id = "m1";
        playlist.name = "List";
        playlist.type = PlaylistType::m3u;
        playlist.m3uUrl = "http://127.0.0.1:9/list.m3u";
        playlist.createdAt = Timestamp::now();
        loadPlaylists({playlist});
        const ChannelItem channel = liveChannel("m1", "News");
        GuideController guide;
        guide.setContainer(m_container);
        guide.setChannel(toVariantMap(channel.toJson()));
        test::awaitTask(guide.fetchNow());
        QVERIFY(!guide.hasNow());
        test::awaitTask(guide.fetchGuide());
        QVERIFY(!guide.isLoading());
        QVERIFY(guide.programmes().isEmpty());
        guide.openSheet();
        QCOMPARE(m_sheets.opened.size(), 1);
        QCOMPARE(m_sheets.opened.first().screen(), Screen::GuideSheet);
    }

    // An Xtream channel: the programme on air, and the sheet's rows in local time (a zone two
    // hours ahead of UTC reads 20:00 as 22:00), blank descriptions dropped.
    void xtreamChannelGuide() {
        test::FixtureXtreamServer server;
        server.setSample("get_short_epg", "short_epg.json");
        loadPlaylists({test::xtreamPlaylist(server.host())});
        const QDateTime now = utc("2024-05-01T21:30:00Z");
        m_container->service<EpgService>().setClock([now] { return now; });
        const ChannelItem channel = liveChannel("xt", "News 24");
        GuideController guide;
        guide.setContainer(m_container);
        guide.setClock([now] { return now; });
        guide.setTimeZone(QTimeZone(2 * 3600));
        QSignalSpy channelChanges(&guide, &GuideController::channelChanged);
        guide.setChannel(toVariantMap(channel.toJson()));
        test::awaitTask(guide.fetchNow());
        QVERIFY(guide.hasNow());
        // The programme's arrival is no new channel (the line reloads on new channels).
        QCOMPARE(channelChanges.size(), 1);
        test::awaitTask(guide.fetchNow());
        QCOMPARE(channelChanges.size(), 1);
        QCOMPARE(guide.nowTitle(), QStringLiteral("Late News"));

        test::awaitTask(guide.fetchGuide());
        const QVariantList rows = guide.programmes();
        QCOMPARE(rows.size(), 3);
        const QVariantMap first = rows[0].toMap();
        QCOMPARE(first.value("time").toString(), QStringLiteral("22:00"));
        QCOMPARE(first.value("title").toString(), QStringLiteral("Evening News"));
        QCOMPARE(first.value("description").toString(), QString());
        QCOMPARE(first.value("isNow").toBool(), false);
        QCOMPARE(rows[1].toMap().value("isNow").toBool(), true);
        QCOMPARE(rows[1].toMap().value("description").toString(),
                 QStringLiteral("The day in review."));
    }
};

STELLACAST_TEST_MAIN(TestBrowseViews)
#include "test_browse_views.moc"
