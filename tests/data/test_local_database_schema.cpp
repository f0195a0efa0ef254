/*
 * Checks that LocalDatabaseService creates or upgrades the SQLite file in the app data folder to
 * user_version 10. The expected tables, columns and indexes must be present, the journal must be
 * in WAL mode, and the files must be readable by their owner only. init deletes the file and its
 * side files, so each slot starts with no database. A slot builds its starting state either with a
 * first open or with test::createLegacyDatabase plus raw SQL through RawDatabase. It then opens
 * the store the way a run of the player would and inspects the result over a separate raw
 * connection. Upgrades are checked for kept rows, column defaults, the pin flag, a second start
 * that changes nothing, and a full rollback when a step fails.
 */
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "await_task.h"
#include "core/utils/error.h"
#include "data/services/local_database_service.h"
#include "in_memory_secure_store.h"
#include "legacy_database.h"
#include "test_main.h"

using namespace stellacast;
using test::RawDatabase;

namespace {

// The tests expect the service to put its database at stellacast.db inside the writable
// AppDataLocation, and they read and delete it there.
QString databasePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("stellacast.db"));
}

// The WAL, shared-memory and rollback-journal side files go too, so a leftover -wal cannot be
// replayed into the next test's fresh file. A file that does not exist makes QFile::remove return
// false, which is ignored.
void removeDatabase() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(databasePath() + QLatin1String(suffix));
}

// Opens the store once, as a run of the player would, and closes it again.
void openStore() {
    // A fresh in-memory secret store per open means only the database file carries state from one
    // open to the next.
    test::InMemorySecureStore store;
    LocalDatabaseService db(store);
    // Awaiting database() makes the open and any schema work finish. The service is destroyed at
    // the closing brace, which closes its connection before a raw connection reads the file.
    test::awaitTask(db.database());
}

// Reads through the service's own row mapping, not raw SQL, so upgraded rows must also load as
// Playlist values.
QList<Playlist> listPlaylists() {
    test::InMemorySecureStore store;
    LocalDatabaseService db(store);
    return test::awaitTask(db.getPlaylists());
}

}  // namespace

class TestLocalDatabaseSchema : public QObject {
    Q_OBJECT
private slots:
    // Runs before every slot; a legacy file from one data row never leaks into the next.
    void init() { removeDatabase(); }

    void firstStartCreatesTheSchema() {
        // Removing the whole folder checks that the first open also creates the directory, not
        // just the file.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        openStore();
        QVERIFY(QFile::exists(databasePath()));

        RawDatabase raw(databasePath(), false);
        // 10 is the version the other expectations are asked for, via
        // expectedColumnsAfterUpgrade(table, 10) and expectedIndexes(10).
        QCOMPARE(raw.userVersion(), 10);
        // Creation order: the two tables, the five indexes, the two other tables, then the page
        // indexes (added on every open that finds them missing).
        QStringList order;
        // rowid order in sqlite_master follows creation order. Names starting with sqlite_
        // (internal autoindexes) are filtered out so only the schema's own objects count.
        for (const auto& row : raw.query(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid")))
            order << row[0].toString();
        QCOMPARE(order,
                 (QStringList{"playlists", "channels", "idx_ch_playlist", "idx_ch_category",
                              "idx_ch_group", "idx_ch_sort", "idx_ch_name", "watch_history",
                              "favorites", "idx_ch_page_default", "idx_ch_page_custom",
                              "idx_ch_page_name", "idx_ch_movie_name", "idx_ch_movie_name_desc"}));
        // A freshly created file must match a file upgraded to 10 column for column, so both paths
        // give the same definitions.
        for (const QString& table : test::tableNames())
            QCOMPARE(test::describeTable(raw, table),
                     test::describeDefinitions(test::expectedColumnsAfterUpgrade(table, 10)));
        QCOMPARE(test::describeIndexes(raw), test::expectedIndexes(10));
        // WAL mode is recorded in the file itself, so a separate connection reads back "wal".
        QCOMPARE(raw.scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                 QStringLiteral("wal"));

        // Rows may hold passwords: no one but the owner reads the files.
        const auto othersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                               QFileDevice::ReadOther | QFileDevice::WriteOther;
        // Both the main file and its -wal companion must exist at this point and be checked; a
        // permissive mode on either would expose the rows.
        for (const char* suffix : {"", "-wal"}) {
            const QString file = databasePath() + QLatin1String(suffix);
            QVERIFY2(QFile::exists(file), qPrintable(file));
            // Any group or other read or write bit left after masking makes the result non-empty
            // and fails the check.
            QCOMPARE(QFile::permissions(file) & othersMay, QFileDevice::Permissions());
        }
    }

    // cache_size and temp_store are per-connection settings, so they are read on the service's own
    // connection through run(). A raw connection would only see SQLite's defaults.
    void connectionIsTuned() {
        test::InMemorySecureStore store;
        LocalDatabaseService db(store);
        auto pragmas = [](SqliteConnection& c) {
            return QStringList{
                c.select("PRAGMA journal_mode").value(0).value("journal_mode").toString(),
                c.select("PRAGMA cache_size").value(0).value("cache_size").toString(),
                c.select("PRAGMA temp_store").value(0).value("temp_store").toString()};
        };
        // In SQLite a negative cache_size is in KiB, so -20000 means about 20000 KiB. temp_store 2
        // means temporary tables are kept in memory.
        QCOMPARE(test::awaitTask(db.run(std::move(pragmas))), (QStringList{"wal", "-20000", "2"}));
    }

    // A file from before the movie-only name indexes: its section-wide ones give way to them.
    void earlierPageIndexesAreReplaced() {
        // The first open lays down the current indexes. The block below rolls the file back to the
        // older index layout, and its scope closes the raw connection before the second open.
        openStore();
        {
            RawDatabase raw(databasePath(), false);
            raw.exec(QStringLiteral("DROP INDEX idx_ch_movie_name"));
            raw.exec(QStringLiteral("DROP INDEX idx_ch_movie_name_desc"));
            raw.exec(
                QStringLiteral("CREATE INDEX idx_ch_page_plain_name ON channels (category, name)"));
            raw.exec(QStringLiteral(
                "CREATE INDEX idx_ch_page_plain_name_desc ON channels (category, name DESC)"));
        }
        // The second open must drop both idx_ch_page_plain_name indexes and recreate the
        // movie-name ones, ending with exactly the version-10 index set.
        openStore();
        RawDatabase raw(databasePath(), false);
        QCOMPARE(test::describeIndexes(raw), test::expectedIndexes(10));
    }

    // Versions 1 to 9 are upgraded; 11 stands for a file newer than the current schema. 10 itself
    // is covered by the other slots.
    void upgradesFromVersion_data() {
        QTest::addColumn<int>("version");
        for (int v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) QTest::addRow("version %d", v) << v;
    }

    void upgradesFromVersion() {
        QFETCH(int, version);
        // init removes only files, so the folder may be missing, and createLegacyDatabase writes
        // straight to the path.
        QDir().mkpath(QFileInfo(databasePath()).absolutePath());
        test::createLegacyDatabase(databasePath(), version);
        {
            RawDatabase raw(databasePath(), false);
            // Only the listed columns are named, so the same inserts work against every legacy
            // schema in the data rows.
            raw.exec(
                "INSERT INTO playlists (id, name, type, m3u_url, created_at) "
                "VALUES ('p1', 'Home', 'm3u', 'http://h.example/a.m3u', "
                "'2024-05-01T10:00:00.000')");
            raw.exec(
                "INSERT INTO channels (id, playlist_id, name, stream_url, category) "
                "VALUES ('c1', 'p1', 'One', 'http://h.example/1.ts', 'live')");
            raw.exec(
                "INSERT INTO watch_history (channel_id, watched_at) "
                "VALUES ('c1', '2024-05-01T11:00:00.000')");
        }
        // One open performs the whole upgrade from the data row's version.
        openStore();

        RawDatabase raw(databasePath(), false);
        // Even a version-11 file reads 10 afterwards, while keeping its extra future_notes table,
        // as the next lines check.
        QCOMPARE(raw.userVersion(), 10);
        QStringList tables = test::tableNames();
        if (version > 10) tables << QStringLiteral("future_notes");
        tables.sort();
        QCOMPARE(test::describeTables(raw), tables);
        // Columns are expected as upgraded from the file's own version, capped at 10. For example,
        // version 4 gives expectedColumnsAfterUpgrade(table, 4), and version 11 gives 10.
        const int columnsOf = qMin(version, 10);
        for (const QString& table : test::tableNames())
            QCOMPARE(
                test::describeTable(raw, table),
                test::describeDefinitions(test::expectedColumnsAfterUpgrade(table, columnsOf)));
        // No upgrade step creates an index of its own: a database keeps the ones it had and
        // gains the page indexes.
        QCOMPARE(test::describeIndexes(raw), test::expectedIndexes(version));

        // Added columns take their defaults on existing rows; the rows themselves stay.
        QCOMPARE(raw.query("SELECT sort_order, custom_order, stream_id, group_order FROM channels"),
                 (QList<QVariantList>{{qint64(0), qint64(-1), QVariant(), QVariant()}}));
        // Watch history rows also survive, and their new position and length columns read 0.
        QCOMPARE(raw.query("SELECT resume_ms, duration_ms FROM watch_history"),
                 (QList<QVariantList>{{qint64(0), qint64(0)}}));
        // This is a third open of an already upgraded file. The row inserted without a pin must
        // come back with hasPin false and its m3u_url intact.
        const auto playlists = listPlaylists();
        QCOMPARE(playlists.size(), 1);
        QCOMPARE(playlists[0].id, QStringLiteral("p1"));
        QCOMPARE(playlists[0].m3uUrl, std::optional<QString>("http://h.example/a.m3u"));
        QVERIFY(!playlists[0].hasPin);

        // A second start changes nothing.
        const QStringList before = test::describeTable(raw, "channels");
        // The raw connection stays open across this open. A second start on a version-10 file must
        // leave the channel columns exactly as they were.
        openStore();
        QCOMPARE(test::describeTable(raw, "channels"), before);
    }

    // Each row gives the legacy version, the pin_hash written to p0 to p3, the expected has_pin
    // flags, and pin_hash as read back after the open.
    void pinHashBecomesHasPin_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<QVariantList>("pinHashes");
        QTest::addColumn<QVariantList>("hasPin");
        QTest::addColumn<QVariantList>("pinHashesAfter");
        // A non-empty hash, an empty string, NULL and a single space. The expected flags 1,0,0,1
        // mean only empty and NULL count as no pin, while whitespace counts as set.
        const QVariantList hashes{"5e88489", "", QVariant(), " "};
        const QVariantList nulls{QVariant(), QVariant(), QVariant(), QVariant()};
        // At version 7, has_pin is derived from pin_hash and every pin_hash is then set to NULL.
        QTest::newRow("version 7: set from pin_hash, which is cleared")
            << 7 << hashes << QVariantList{1, 0, 0, 1} << nulls;
        // An empty pinHashes list means no UPDATE runs, because this schema is written without a
        // pin_hash column. The added has_pin column then reads 0 on every row.
        QTest::newRow("version 6: column added empty")
            << 6 << QVariantList{} << QVariantList{0, 0, 0, 0} << nulls;
        // From version 8 on the flag is the truth and pin_hash is left alone.
        QTest::newRow("version 8: untouched") << 8 << hashes << QVariantList{0, 0, 0, 0} << hashes;
    }

    void pinHashBecomesHasPin() {
        QFETCH(int, version);
        QFETCH(QVariantList, pinHashes);
        QFETCH(QVariantList, hasPin);
        QFETCH(QVariantList, pinHashesAfter);
        QDir().mkpath(QFileInfo(databasePath()).absolutePath());
        test::createLegacyDatabase(databasePath(), version);
        {
            RawDatabase raw(databasePath(), false);
            // Ids p0 to p3 sort in the same order as the data lists, so row i of the ORDER BY id
            // query matches index i of pinHashes.
            for (int i = 0; i < 4; ++i) {
                raw.exec(
                    "INSERT INTO playlists (id, name, type, created_at) "
                    "VALUES (?, 'P', 'm3u', '2024-05-01T10:00:00.000')",
                    {QStringLiteral("p%1").arg(i)});
                if (!pinHashes.isEmpty())
                    raw.exec("UPDATE playlists SET pin_hash = ? WHERE id = ?",
                             {pinHashes[i], QStringLiteral("p%1").arg(i)});
            }
        }
        openStore();
        RawDatabase raw(databasePath(), false);
        QVariantList flags, after;
        for (const auto& row : raw.query("SELECT has_pin, pin_hash FROM playlists ORDER BY id")) {
            // toInt turns the stored flag into a plain int so it compares equal to the ints of the
            // data row.
            flags << row[0].toInt();
            after << row[1];
        }
        QCOMPARE(flags, hasPin);
        QCOMPARE(after, pinHashesAfter);
    }

    // Adding a column that already exists fails in SQLite. The upgrade from 9 must notice
    // group_order is there and still reach version 10 with the usual column list.
    void columnAddedByHandIsNotAddedAgain() {
        QDir().mkpath(QFileInfo(databasePath()).absolutePath());
        test::createLegacyDatabase(databasePath(), 9);
        // The temporary RawDatabase is destroyed at the end of the statement, closing its
        // connection before the store opens.
        RawDatabase(databasePath(), false)
            .exec("ALTER TABLE channels ADD COLUMN group_order INTEGER");
        openStore();
        RawDatabase raw(databasePath(), false);
        QCOMPARE(raw.userVersion(), 10);
        QCOMPARE(test::describeTable(raw, "channels"),
                 test::describeDefinitions(test::expectedColumnsAfterUpgrade("channels", 10)));
    }

    void failedUpgradeLeavesTheFileAsItWas() {
        // Version 1 without a watch_history table: the upgrade adds two channel columns and a
        // playlist column, then cannot add duration_ms; everything must be undone.
        QDir().mkpath(QFileInfo(databasePath()).absolutePath());
        test::createLegacyDatabase(databasePath(), 1);
        // With watch_history gone, the step that adds duration_ms fails after earlier steps
        // already altered channels and playlists.
        RawDatabase(databasePath(), false).exec("DROP TABLE watch_history");

        test::InMemorySecureStore store;
        LocalDatabaseService db(store);
        // The first await of database() throws the Error.
        QVERIFY_THROWS_EXCEPTION(Error, test::awaitTask(db.database()));
        // A later operation must not retry the open. It fails too, and its message must still name
        // watch_history.
        try {
            test::awaitTask(db.getPlaylists());
            QFAIL("a failed open must fail every later operation");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(QStringLiteral("watch_history")),
                     qPrintable(error.message()));
        }
        RawDatabase raw(databasePath(), false);
        // user_version 1 and the version-1 column lists show that none of the steps before the
        // failure were kept in the file.
        QCOMPARE(raw.userVersion(), 1);
        QCOMPARE(test::describeTable(raw, "channels"),
                 test::describeDefinitions(test::columnsOfVersion("channels", 1)));
        QCOMPARE(test::describeTable(raw, "playlists"),
                 test::describeDefinitions(test::columnsOfVersion("playlists", 1)));
    }
};

STELLACAST_TEST_MAIN(TestLocalDatabaseSchema)
#include "test_local_database_schema.moc"
