// Bulk writes of the channel store against a real SQLite file: statement shapes, sort orders,
// atomicity of each write and how reads interleave with it.
#include <sqlite3.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QScopeGuard>
#include <QStandardPaths>
#include <atomic>
#include <thread>

#include "await_task.h"
#include "channel_store_fixture.h"
#include "core/utils/error.h"
#include "in_memory_secure_store.h"
#include "test_main.h"

using namespace stellacast;
using namespace stellacast::test;

namespace {

// Returns the row count of each INSERT the writer is expected to issue: rows are cut into slices
// of 500, and each slice into statements of at most 64 rows. For 1234 rows the slices are 500, 500
// and 234. Each 500 gives seven statements of 64 and one of 52, and 234 gives three of 64 and one
// of 42.
QList<int> expectedSliceStatements(int count) {
    QList<int> rows;
    for (int slice = 0; slice < count; slice += 500) {
        const int inSlice = std::min(500, count - slice);
        for (int j = 0; j < inSlice; j += 64) rows.append(std::min(64, inSlice - j));
    }
    return rows;
}

// sqlite3_next_stmt walks every statement still prepared on the connection. Statements with
// different row counts have different placeholder lists and so different SQL text, so this counts
// the distinct channel-insert shapes the connection currently holds. It runs through db.run so the
// service's own connection handle is used.
int preparedInsertShapes(LocalDatabaseService& db) {
    return awaitTask(db.run([](SqliteConnection& c) {
        int count = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(c.handle(), nullptr); s;
             s = sqlite3_next_stmt(c.handle(), s))
            if (QByteArray(sqlite3_sql(s)).startsWith("INSERT OR REPLACE INTO channels")) ++count;
        return count;
    }));
}

}  // namespace

class TestChannelStoreWrites : public QObject {
    Q_OBJECT
private:
    InMemorySecureStore m_secrets;
    LocalDatabaseService m_db{m_secrets};

private slots:
    void init() { clearStore(m_db); }

    void replaceWritesSlicesOf500InStatementsOf64() {
        // 40 existing rows give the replace something to delete.
        awaitTask(m_db.replaceChannelsForPlaylist("p1", makeEntries(40, "old")));
        StatementTrace trace(m_db);
        awaitTask(m_db.replaceChannelsForPlaylist("p1", makeEntries(1234)));

        QCOMPARE(trace.insertRowCounts(), expectedSliceStatements(1234));
        const QStringList statements = trace.statements();
        // All 20 INSERT statements of the replace share a single transaction.
        QCOMPARE(statements.count("BEGIN IMMEDIATE"), 1);
        QCOMPARE(statements.count("COMMIT"), 1);
        // The table held this playlist's rows alone: it is emptied as a whole.
        QCOMPARE(statements.value(2), QString("DELETE FROM channels"));

        // Sort orders run 0..1233 in list order, and the old rows are gone.
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels"), 1234);
        // Ids are a one-letter prefix followed by the list index ("e0" to "e1233"). SQLite's
        // substr is 1-based, so substr(id, 2) turns "e17" into "17", and every row's sort_order
        // must equal its index.
        QCOMPARE(scalar(m_db,
                        "SELECT COUNT(*) FROM channels "
                        "WHERE sort_order = CAST(substr(id, 2) AS INTEGER)"),
                 1234);
        QCOMPARE(scalar(m_db, "SELECT MAX(sort_order) FROM channels"), 1233);
        // No written row gets a custom order; -1 is the stored "none" value that every row must
        // keep.
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels WHERE custom_order != -1"), 0);

        // Each statement shape is prepared once and reused by later writes.
        const int shapes = preparedInsertShapes(m_db);
        QCOMPARE(shapes, 4);  // 40 rows from the setup, then 64, 52 and 42
        awaitTask(m_db.replaceChannelsForPlaylist("p1", makeEntries(1234)));
        // A second identical replace adds no new prepared shapes.
        QCOMPARE(preparedInsertShapes(m_db), shapes);
    }

    // With other playlists stored, only the given playlist's rows go, whichever side of it
    // the others' ids sort on.
    void replaceKeepsOtherPlaylists() {
        // Prefixing ids with the playlist name makes all ids distinct, and it makes p0's ids sort
        // before p1's and p2's after them.
        const auto entriesOf = [](const QString& playlist, int count) {
            QList<ChannelItem> items = makeEntries(count, playlist + u'_');
            for (ChannelItem& item : items) item.playlistId = playlist;
            return items;
        };
        awaitTask(m_db.insertChannelsChunk(entriesOf("p0", 3), 0));
        awaitTask(m_db.insertChannelsChunk(entriesOf("p1", 4), 0));
        awaitTask(m_db.insertChannelsChunk(entriesOf("p2", 5), 0));
        StatementTrace trace(m_db);
        awaitTask(m_db.replaceChannelsForPlaylist("p1", entriesOf("p1", 2)));
        // The delete is limited to one playlist here, unlike the whole-table delete when only that
        // playlist was stored.
        QVERIFY(trace.statements().contains("DELETE FROM channels WHERE playlist_id = ?"));
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels WHERE playlist_id = 'p0'"), 3);
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels WHERE playlist_id = 'p1'"), 2);
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels WHERE playlist_id = 'p2'"), 5);
        // An empty list removes p2's five rows and inserts none, leaving p0's 3 and p1's 2.
        awaitTask(m_db.replaceChannelsForPlaylist("p2", {}));
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels"), 5);
    }

    // Each field set on full, including a non-Latin name, a logo URL, a stream id and a group
    // order, must read back equal to the written item, and so must the bare entry with its
    // defaults.
    void rowsKeepTheirFields() {
        ChannelItem full = makeEpisode("x1", "show", "Show S02E05", 2, 5, "Drama");
        full.logoUrl = "http://127.0.0.1/logo.png";
        full.name = QString::fromUtf8("Ελληνικά: Первый канал");
        full.streamId = "991";
        full.groupOrder = 4;
        const ChannelItem bare = makeEntry("x2", ContentCategory::movie);
        awaitTask(m_db.insertChannelsChunk({full, bare}, 0));
        QCOMPARE(awaitTask(m_db.getChannelById("x1")), std::optional<ChannelItem>(full));
        QCOMPARE(awaitTask(m_db.getChannelById("x2")), std::optional<ChannelItem>(bare));
    }

    void sortHintWinsOverPosition_data() {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("startIndex");
        QTest::newRow("chunk from 100") << false << 100;
        QTest::newRow("replace") << true << 0;
    }
    // Row 4's sortHint of 7 is stored in place of its position, and every other row gets
    // startIndex plus its index. From 100, row 3 gets 103 and row 4 gets 7. In the replace case
    // row 7 also gets 7, so sort orders need not be unique.
    void sortHintWinsOverPosition() {
        QFETCH(bool, replace);
        QFETCH(int, startIndex);
        QList<ChannelItem> items = makeEntries(10);
        items[4].sortHint = 7;
        if (replace)
            awaitTask(m_db.replaceChannelsForPlaylist("p1", items));
        else
            awaitTask(m_db.insertChannelsChunk(items, startIndex));
        for (int i = 0; i < items.size(); ++i) {
            const qint64 expected = i == 4 ? 7 : startIndex + i;
            QCOMPARE(scalar(m_db, "SELECT sort_order FROM channels WHERE id = ?", {items[i].id}),
                     expected);
        }
    }

    // A chunk row whose id already exists replaces that row, taking the new name and the new
    // position 50, and the count stays 3.
    void chunkReplacesRowsWithTheSameId() {
        awaitTask(m_db.insertChannelsChunk(makeEntries(3), 0));
        QList<ChannelItem> again = makeEntries(1);
        again[0].name = "Renamed";
        awaitTask(m_db.insertChannelsChunk(again, 50));
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels"), 3);
        QCOMPARE(awaitTask(m_db.getChannelById("e0"))->name, QString("Renamed"));
        QCOMPARE(scalar(m_db, "SELECT sort_order FROM channels WHERE id = 'e0'"), 50);
    }

    void emptyWritesRunNothing() {
        awaitTask(m_db.insertChannelsChunk(makeEntries(5), 0));
        StatementTrace trace(m_db);
        // Empty lists issue no statements at all, not even BEGIN or COMMIT.
        awaitTask(m_db.insertChannelsChunk({}, 0));
        awaitTask(m_db.replaceSeriesEpisodes("s1", {}));
        QCOMPARE(trace.statements(), QStringList());

        // An empty replacement only deletes the playlist's own rows.
        ChannelItem other = makeEntry("o1", ContentCategory::live);
        other.playlistId = "p2";
        awaitTask(m_db.insertChannelsChunk({other}, 0));
        awaitTask(m_db.replaceChannelsForPlaylist("p1", {}));
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels"), 1);
        // The p2 row is still counted after the empty replace of p1.
        QCOMPARE(awaitTask(m_db.countChannels({}, QString("p2"))), 1);
    }

    void failedWriteLeavesNothingOfIt_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("chunk") << "chunk";
        QTest::newRow("replace") << "replace";
        QTest::newRow("series episodes") << "episodes";
    }
    void failedWriteLeavesNothingOfIt() {
        QFETCH(QString, operation);
        QList<ChannelItem> before = makeEntries(40, "old");
        // The placeholder belongs to series s1, the same series the failing episodes write
        // targets, so its survival shows that write was rolled back too.
        before.append(makeEpisode("ph", "s1", "Show", {}, {}));
        before.last().streamUrl.clear();  // the series' placeholder row
        awaitTask(m_db.insertChannelsChunk(before, 0));
        // 40 old rows plus the placeholder: 41.
        const qint64 rowsBefore = scalar(m_db, "SELECT COUNT(*) FROM channels");

        // The row named "boom" fails in the middle of a statement in the middle of the write.
        awaitTask(m_db.run([](SqliteConnection& c) {
            c.executeScript(
                "CREATE TEMP TRIGGER fail_boom BEFORE INSERT ON channels "
                "WHEN NEW.name = 'boom' BEGIN SELECT RAISE(ABORT, 'injected'); END");
        }));
        QList<ChannelItem> items = makeEntries(1234, "new");
        // All new rows are episodes of s1, so each of the three operations writes the same rows.
        for (auto& item : items) {
            item.category = ContentCategory::series;
            item.seriesId = "s1";
        }
        items[700].name = "boom";
        // Each call builds a new task, so the same write can be run again below.
        auto write = [&] {
            if (operation == "chunk") return m_db.insertChannelsChunk(items, 0);
            if (operation == "replace") return m_db.replaceChannelsForPlaylist("p1", items);
            return m_db.replaceSeriesEpisodes("s1", items);
        };
        const auto failure = test::failureOf(write());
        QVERIFY(failure.has_value());
        // The failure text carries the trigger's RAISE message.
        QVERIFY2(failure->contains("injected"), qPrintable(*failure));

        // Nothing the write inserted remains, and nothing it deleted (old rows or the placeholder)
        // is lost.
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels"), rowsBefore);
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels WHERE id LIKE 'new%'"), 0);
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels WHERE id = 'ph'"), 1);
        // sqlite3_get_autocommit is nonzero only when no transaction is open, so the failed write
        // left none open.
        const bool idle = awaitTask(
            m_db.run([](SqliteConnection& c) { return sqlite3_get_autocommit(c.handle()) != 0; }));
        QVERIFY(idle);

        // The connection is usable afterwards: the same write now succeeds.
        awaitTask(
            m_db.run([](SqliteConnection& c) { c.executeScript("DROP TRIGGER temp.fail_boom"); }));
        awaitTask(write());
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels WHERE id LIKE 'new%'"), 1234);
    }

    void readDuringChunkWaitsAndSeesAllOrNothing() {
        // 6000 rows make twelve 500-row slices, which gives many chances to see a partial count.
        const int count = 6000;
        const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                 .filePath("stellacast.db");
        std::atomic<bool> writing{true};
        std::atomic<bool> partial{false};
        std::atomic<int> observations{0};
        // A second connection, as another reader of the file would see it.
        std::thread observer([&] {
            sqlite3* other = nullptr;
            // A separate read-only connection to the same file, so it only sees committed data.
            // The 1000 ms busy timeout makes it wait out the writer's locks rather than fail at
            // once.
            sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_busy_timeout(other, 1000);
            while (writing) {
                sqlite3_stmt* stmt = nullptr;
                sqlite3_prepare_v2(other, "SELECT COUNT(*) FROM channels", -1, &stmt, nullptr);
                if (sqlite3_step(stmt) == SQLITE_ROW) {
                    const int seen = sqlite3_column_int(stmt, 0);
                    // Any count other than 0 or all 6000 would mean part of the chunk became
                    // visible before the rest.
                    if (seen != 0 && seen != count) partial = true;
                    ++observations;
                }
                sqlite3_finalize(stmt);
            }
            sqlite3_close(other);
        });
        // Stops and joins the observer on every way out of the test, including a failed QTRY or
        // QCOMPARE returning early, since a std::thread destroyed while still joinable calls
        // std::terminate.
        auto stopObserver = qScopeGuard([&] {
            writing = false;
            if (observer.joinable()) observer.join();
        });

        // On a loaded machine the observer may start late: let it look before the write begins.
        QTRY_VERIFY_WITH_TIMEOUT(observations > 0, 30000);
        // Both reads are requested before the write is awaited.
        auto write = m_db.insertChannelsChunk(makeEntries(count), 0);
        auto read = m_db.countChannels();
        auto page =
            m_db.getChannelsPaged(ContentCategory::live, {}, 0, ChannelOrder::playlistDefault);
        const int counted = awaitTask(read);
        const auto firstPage = awaitTask(page);
        awaitTask(write);
        // ... and once more after it, so that it has seen the finished chunk too.
        const int afterWrite = observations;
        QTRY_VERIFY_WITH_TIMEOUT(observations > afterWrite, 30000);
        writing = false;
        observer.join();

        QCOMPARE(counted, count);  // the read waited for the whole chunk
        // The first page of live channels in playlist order holds 60 rows, starting at e0 with
        // sort order 0.
        QCOMPARE(firstPage.size(), 60);
        QCOMPARE(firstPage.first().id, QString("e0"));
        QVERIFY(observations > 0);
        QVERIFY(!partial);
    }

    // ph1 is s1's placeholder (empty stream URL) and is removed. ph2 is s2's placeholder, and
    // old-ep is a real s1 episode with a stream URL, and both stay.
    void replaceSeriesEpisodesSwapsOnlyThatSeriesPlaceholders() {
        auto placeholder = [](const QString& id, const QString& series) {
            ChannelItem item = makeEpisode(id, series, series, {}, {});
            item.streamUrl.clear();
            return item;
        };
        awaitTask(m_db.insertChannelsChunk({placeholder("ph1", "s1"), placeholder("ph2", "s2"),
                                            makeEpisode("old-ep", "s1", "s1 S01E01", 1, 1)},
                                           0));
        awaitTask(m_db.replaceSeriesEpisodes("s1", {makeEpisode("ep2", "s1", "s1 S01E02", 1, 2),
                                                    makeEpisode("ep3", "s1", "s1 S01E03", 1, 3)}));
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels WHERE id = 'ph1'"), 0);
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels WHERE id IN ('ph2', 'old-ep')"), 2);
        // New episodes are numbered from 0 in the order given, so ep3, second in the list, gets 1.
        QCOMPARE(scalar(m_db, "SELECT sort_order FROM channels WHERE id = 'ep3'"), 1);
    }

    // Within playlist p1, "Two shows" holds two series (alpha, beta) and keeps its name. "One
    // show" holds three episodes of gamma alone, so their group name is cleared. "By name" holds
    // two rows without a series id, counted by their names "Lone" and "Other", so it also holds
    // two series and stays.
    void cleanupFakeSeriesGroupsClearsSingleSeriesGroups() {
        QList<ChannelItem> rows{
            makeEpisode("a1", "alpha", "alpha S01E01", 1, 1, "Two shows"),
            makeEpisode("b1", "beta", "beta S01E01", 1, 1, "Two shows"),
            makeEpisode("c1", "gamma", "gamma S01E01", 1, 1, "One show"),
            makeEpisode("c2", "gamma", "gamma S01E02", 1, 2, "One show"),
            makeEpisode("c3", "gamma", "gamma S02E01", 2, 1, "One show"),
            // Rows without a series id count as a series of their own name.
            makeEpisode("n1", {}, "Lone", {}, {}, "By name"),
            makeEpisode("n2", {}, "Other", {}, {}, "By name"),
            makeEntry("l1", ContentCategory::live, QString("One show")),
        };
        ChannelItem elsewhere = makeEpisode("z1", "zeta", "zeta S01E01", 1, 1, "One show");
        elsewhere.playlistId = "p2";
        rows.append(elsewhere);
        awaitTask(m_db.insertChannelsChunk(rows, 0));

        awaitTask(m_db.cleanupFakeSeriesGroups("p1"));
        auto group = [&](const char* id) { return awaitTask(m_db.getChannelById(id))->groupName; };
        QCOMPARE(group("a1"), std::optional<QString>("Two shows"));
        QCOMPARE(group("b1"), std::optional<QString>("Two shows"));
        QCOMPARE(group("n1"), std::optional<QString>("By name"));
        for (const char* id : {"c1", "c2", "c3"}) QCOMPARE(group(id), std::nullopt);
        QCOMPARE(group("l1"), std::optional<QString>("One show"));  // live rows are not series
        // z1 shares the group name but is in p2, so it neither counts toward p1's group nor is
        // cleared.
        QCOMPARE(group("z1"), std::optional<QString>("One show"));  // another playlist
    }

    // clearCache empties the channels and watch_history tables, but e1 stays a favorite.
    void clearCacheKeepsFavoritesAndPlaylists() {
        awaitTask(m_db.insertChannelsChunk(makeEntries(3), 0));
        awaitTask(m_db.setFavorite("e1", true));
        awaitTask(m_db.touchWatchedAt("e1"));
        awaitTask(m_db.clearCache());
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM channels"), 0);
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM watch_history"), 0);
        QCOMPARE(awaitTask(m_db.getFavoriteIds()), QStringList{"e1"});
    }
};

STELLACAST_TEST_MAIN(TestChannelStoreWrites)
#include "test_channel_store_writes.moc"
