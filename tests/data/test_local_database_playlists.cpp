/*
 * Tests how LocalDatabaseService stores playlists. The Xtream password goes to the secure store
 * under xtream_pw_<id> while the row keeps empty text, and reads choose between the store and the
 * row by fixed rules. Further tests cover whole-row upserts, newest-first listing, deletes that
 * take channels with them and roll back as a whole, the pin flag, and malformed rows that fail the
 * listing. init gives each test a fresh data directory, store and service. The helpers run raw SQL
 * through run, so tests can see and shape stored columns directly.
 */
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "await_task.h"
#include "core/utils/error.h"
#include "data/services/local_database_service.h"
#include "in_memory_secure_store.h"
#include "test_main.h"

using namespace stellacast;
using test::awaitTask;

namespace {

// The microsecond part is kept beyond the millisecond precision of QDateTime, as the stored text
// checked in everyFieldRoundTrips shows.
Timestamp at(int day, int microsecond = 0) {
    return {QDateTime(QDate(2025, 1, day), QTime(12, 0), Qt::LocalTime), microsecond};
}

// Passing std::nullopt or an empty password lets a test check that an upsert without a password
// leaves the stored one alone.
Playlist xtream(const QString& id, std::optional<QString> password, int day = 1) {
    Playlist p;
    p.id = id;
    p.name = QStringLiteral("Xtream ") + id;
    p.type = PlaylistType::xtream;
    p.xtreamHost = QStringLiteral("http://tv.example:8080");
    p.xtreamUsername = QStringLiteral("me");
    p.xtreamPassword = std::move(password);
    p.createdAt = at(day);
    return p;
}

Playlist m3u(const QString& id, int day = 1) {
    Playlist p;
    p.id = id;
    p.name = QStringLiteral("M3U ") + id;
    p.type = PlaylistType::m3u;
    p.m3uUrl = QStringLiteral("http://h.example/list.m3u");
    p.createdAt = at(day);
    return p;
}

// Reads the column from the raw row, bypassing the service's mapping, so tests see what is stored
// rather than what getPlaylist rebuilds.
QVariant rowValue(LocalDatabaseService& db, const QString& id, const QString& column) {
    auto job = [id, column](SqliteConnection& c) {
        return c.select(QStringLiteral("SELECT * FROM playlists WHERE id = ?"), {id})
            .value(0)
            .value(column);
    };
    return awaitTask(db.run(std::move(job)));
}

void execute(LocalDatabaseService& db, const QString& sql, const QVariantList& params = {}) {
    auto job = [sql, params](SqliteConnection& c) { c.execute(sql, params); };
    awaitTask(db.run(std::move(job)));
}

}  // namespace

class TestLocalDatabasePlaylists : public QObject {
    Q_OBJECT

    test::InMemorySecureStore m_store;
    std::unique_ptr<LocalDatabaseService> m_db;

private slots:
    // The service is destroyed before the directory is removed and the store replaced, so no open
    // connection refers to deleted files or to a store being reset.
    void init() {
        m_db.reset();
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        m_store = {};
        m_db = std::make_unique<LocalDatabaseService>(m_store);
    }
    void cleanupTestCase() { m_db.reset(); }

    void xtreamPasswordLivesInTheSecureStore() {
        awaitTask(m_db->upsertPlaylist(xtream("x1", "s3cret")));
        QCOMPARE(m_store.values.value("xtream_pw_x1"), QStringLiteral("s3cret"));
        // Once the secret is in the store, the row holds empty text rather than NULL.
        QCOMPARE(rowValue(*m_db, "x1", "xtream_password").toString(), QString());
        QCOMPARE(rowValue(*m_db, "x1", "xtream_password").isNull(), false);
        QCOMPARE(awaitTask(m_db->getPlaylist("x1"))->xtreamPassword,
                 std::optional<QString>("s3cret"));

        // Listed while the secure store fails: the row's empty text is all there is.
        m_store.failReads = true;
        const auto listed = awaitTask(m_db->getPlaylists());
        QCOMPARE(listed.size(), 1);
        // With reads failing, the row's empty text comes back as a present empty password, not as
        // nullopt.
        QCOMPARE(listed[0].xtreamPassword, std::optional<QString>(QString()));
    }

    // When the secure write fails, the password stays in the row and is served from there even
    // while reads fail.
    void failedSecureWriteKeepsThePasswordInTheRow() {
        m_store.failWrites = true;
        awaitTask(m_db->upsertPlaylist(xtream("x1", "s3cret")));
        QCOMPARE(rowValue(*m_db, "x1", "xtream_password").toString(), QStringLiteral("s3cret"));
        m_store.failReads = true;
        QCOMPARE(awaitTask(m_db->getPlaylist("x1"))->xtreamPassword,
                 std::optional<QString>("s3cret"));
    }

    void passwordSources_data() {
        QTest::addColumn<QVariant>("rowPassword");   // null: NULL in the row
        QTest::addColumn<QVariant>("storedSecret");  // null: no key
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<QString>("expected");
        // A non-empty secret beats the row. An empty or missing secret, or a failing read, falls
        // back to the row. With neither, an Xtream playlist still gets empty text rather than
        // nullopt.
        QTest::newRow("secret wins") << QVariant("row") << QVariant("secret") << false << "secret";
        QTest::newRow("empty secret: row") << QVariant("row") << QVariant("") << false << "row";
        QTest::newRow("no secret: row") << QVariant("row") << QVariant() << false << "row";
        QTest::newRow("read fails: row") << QVariant("row") << QVariant("secret") << true << "row";
        QTest::newRow("nothing anywhere: empty text") << QVariant() << QVariant() << false << "";
    }

    void passwordSources() {
        QFETCH(QVariant, rowPassword);
        QFETCH(QVariant, storedSecret);
        QFETCH(bool, readFails);
        QFETCH(QString, expected);
        execute(*m_db,
                "INSERT INTO playlists (id, name, type, xtream_password, created_at) "
                "VALUES ('x1', 'X', 'xtream', ?, '2025-01-01T12:00:00.000')",
                {rowPassword});
        if (!storedSecret.isNull()) m_store.values.insert("xtream_pw_x1", storedSecret.toString());
        m_store.failReads = readFails;
        QCOMPARE(awaitTask(m_db->getPlaylist("x1"))->xtreamPassword,
                 std::optional<QString>(expected));
        // The listing applies the same rule as the single lookup.
        QCOMPARE(awaitTask(m_db->getPlaylists()).value(0).xtreamPassword,
                 std::optional<QString>(expected));
    }

    void m3uPlaylistsNeverTouchTheSecureStore() {
        awaitTask(m_db->upsertPlaylist(m3u("m1")));
        QCOMPARE(awaitTask(m_db->getPlaylists()).size(), 1);
        QVERIFY(awaitTask(m_db->getPlaylist("m1")).has_value());
        QCOMPARE(m_store.readCount, 0);
        QCOMPARE(m_store.writeCount, 0);
        QCOMPARE(awaitTask(m_db->getPlaylist("m1"))->xtreamPassword, std::optional<QString>());
    }

    // Neither nullopt nor an empty password writes to or clears the store, so after three upserts
    // writeCount is 1 and the first password survives.
    void upsertWithoutPasswordKeepsTheStoredOne() {
        awaitTask(m_db->upsertPlaylist(xtream("x1", "first")));
        awaitTask(m_db->upsertPlaylist(xtream("x1", std::nullopt)));
        awaitTask(m_db->upsertPlaylist(xtream("x1", QString())));
        QCOMPARE(m_store.writeCount, 1);
        QCOMPARE(awaitTask(m_db->getPlaylist("x1"))->xtreamPassword,
                 std::optional<QString>("first"));
    }

    // The upsert writes every column, so the pin hash and flag set directly in SQL reset to NULL
    // and 0, and the dropped server id becomes NULL. A caller changing one field must pass the
    // full current playlist.
    void upsertReplacesTheWholeRow() {
        Playlist p = m3u("m1");
        p.serverId = QStringLiteral("srv-9");
        awaitTask(m_db->upsertPlaylist(p));
        execute(*m_db, "UPDATE playlists SET pin_hash = 'old', has_pin = 1 WHERE id = 'm1'");
        Playlist renamed = p.copyWith({.name = QStringLiteral("Renamed")});
        renamed.serverId.reset();
        awaitTask(m_db->upsertPlaylist(renamed));
        QCOMPARE(rowValue(*m_db, "m1", "pin_hash"), QVariant());
        QCOMPARE(rowValue(*m_db, "m1", "has_pin").toInt(), 0);
        QCOMPARE(rowValue(*m_db, "m1", "server_id"), QVariant());
        const auto stored = awaitTask(m_db->getPlaylist("m1"));
        QVERIFY(stored.has_value());
        QCOMPARE(*stored, renamed);
    }

    // Quotes and semicolons in the name come back unchanged. The refresh time is stored with six
    // fractional digits: at(3, 117) becomes 2025-01-03T12:00:00.000117.
    void everyFieldRoundTrips() {
        Playlist p = xtream("x1", "pw");
        p.portalUrl = QStringLiteral("http://portal.example/c/");
        p.portalMac = QStringLiteral("00:1A:79:00:00:01");
        p.lastRefreshedAt = at(3, 117);
        p.cloudSynced = true;
        p.serverId = QStringLiteral("42");
        p.name = QStringLiteral("Name with 'quotes'; DROP TABLE playlists; --");
        awaitTask(m_db->upsertPlaylist(p));
        const auto stored = awaitTask(m_db->getPlaylist("x1"));
        QVERIFY(stored.has_value());
        QCOMPARE(*stored, p);
        QCOMPARE(rowValue(*m_db, "x1", "last_refreshed_at").toString(),
                 QStringLiteral("2025-01-03T12:00:00.000117"));
    }

    // The order follows createdAt, newest first (days 9, 5, 1), not insertion order. A missing id
    // yields nullopt rather than a failure.
    void listingIsNewestFirst() {
        awaitTask(m_db->upsertPlaylist(m3u("old", 1)));
        awaitTask(m_db->upsertPlaylist(xtream("new", "pw", 9)));
        awaitTask(m_db->upsertPlaylist(m3u("mid", 5)));
        QStringList ids;
        for (const auto& p : awaitTask(m_db->getPlaylists())) ids << p.id;
        QCOMPARE(ids, (QStringList{"new", "mid", "old"}));
        QVERIFY(!awaitTask(m_db->getPlaylist("missing")).has_value());
    }

    void deleteRemovesRowChannelsAndSecret() {
        awaitTask(m_db->upsertPlaylist(xtream("x1", "pw")));
        awaitTask(m_db->upsertPlaylist(m3u("m1")));
        for (const char* sql :
             {"INSERT INTO channels (id, playlist_id, name, stream_url, category) "
              "VALUES ('a', 'x1', 'A', 'u', 'live')",
              "INSERT INTO channels (id, playlist_id, name, stream_url, category) "
              "VALUES ('b', 'm1', 'B', 'u', 'live')",
              "INSERT INTO favorites (channel_id, added_at) VALUES ('a', "
              "'2025-01-01T00:00:00.000')",
              "INSERT INTO watch_history (channel_id, watched_at) "
              "VALUES ('a', '2025-01-01T00:00:00.000')"})
            execute(*m_db, sql);
        // Deleting x1 removes its row, its channel a and its secret. The favorites and
        // watch_history rows for channel a stay, so each count is 1 afterwards, with channel b and
        // playlist m1 left.
        awaitTask(m_db->deletePlaylist("x1"));
        QVERIFY(!m_store.values.contains("xtream_pw_x1"));
        QVERIFY(!awaitTask(m_db->getPlaylist("x1")).has_value());
        auto counts = [](SqliteConnection& c) {
            QList<qint64> n;
            for (const char* table : {"channels", "favorites", "watch_history", "playlists"})
                n << c.select(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table)
                         .value(0)
                         .value("n")
                         .toLongLong();
            return n;
        };
        QCOMPARE(awaitTask(m_db->run(counts)), (QList<qint64>{1, 1, 1, 1}));

        // A failing secure store does not fail the delete.
        m_store.failRemoves = true;
        // With secure-store removes failing, the delete still completes. Channel b and m1 go,
        // giving 0, 1, 1, 0, and the favorite and history rows still remain.
        awaitTask(m_db->deletePlaylist("m1"));
        QCOMPARE(awaitTask(m_db->run(counts)), (QList<qint64>{0, 1, 1, 0}));
    }

    // A delete that fails half-way keeps the playlist whole: its row and its entries stay
    // together, and its password stays in the secure store.
    void aFailedDeleteKeepsThePlaylistWhole() {
        awaitTask(m_db->upsertPlaylist(xtream("x1", "pw")));
        execute(*m_db,
                "INSERT INTO channels (id, playlist_id, name, stream_url, category) "
                "VALUES ('a', 'x1', 'A', 'u', 'live')");
        // A temporary trigger exists only on the connection that created it. run uses the
        // service's own connection, so the abort reaches deletePlaylist.
        execute(*m_db,
                "CREATE TEMP TRIGGER refuse BEFORE DELETE ON playlists "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // The failure carries the trigger's message unchanged.
        QCOMPARE(test::failureOf(m_db->deletePlaylist("x1")), QStringLiteral("refused"));
        execute(*m_db, "DROP TRIGGER temp.refuse");
        QVERIFY(awaitTask(m_db->getPlaylist("x1")).has_value());
        // The channel is still counted, so its removal was rolled back together with the row. The
        // secret is also left in place when the database part fails.
        QCOMPARE(awaitTask(m_db->countChannels({}, QStringLiteral("x1"))), 1);
        QVERIFY(m_store.values.contains("xtream_pw_x1"));
    }

    // Setting the flag leaves every other field, cloudSynced included, as upserted. Clearing it
    // gives back the original playlist exactly.
    void hasPinChangesOnlyTheFlag() {
        Playlist p = m3u("m1");
        p.cloudSynced = true;
        awaitTask(m_db->upsertPlaylist(p));
        awaitTask(m_db->setPlaylistHasPin("m1", true));
        Playlist expected = p;
        expected.hasPin = true;
        QCOMPARE(*awaitTask(m_db->getPlaylist("m1")), expected);
        awaitTask(m_db->setPlaylistHasPin("m1", false));
        QCOMPARE(*awaitTask(m_db->getPlaylist("m1")), p);
        awaitTask(m_db->setPlaylistHasPin("missing", true));  // nothing to change is no failure
    }

    // Each row inserts one malformed playlist beside a good one.
    void badRowsFailTheListing_data() {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("named");
        QTest::newRow("no id") << "INSERT INTO playlists (id, name, type, created_at) "
                                  "VALUES (NULL, 'P', 'm3u', '2025-01-01T00:00:00.000')"
                               << "id";
        QTest::newRow("creation time does not parse")
            << "INSERT INTO playlists (id, name, type, created_at) "
               "VALUES ('p', 'P', 'm3u', 'yesterday')"
            << "created_at";
        QTest::newRow("refresh time does not parse")
            << "INSERT INTO playlists (id, name, type, created_at, last_refreshed_at) "
               "VALUES ('p', 'P', 'm3u', '2025-01-01T00:00:00.000', '2025-13-01T00:00:00.000')"
            << "last_refreshed_at";
    }

    // A single bad row fails the whole listing instead of being skipped, and awaitTask rethrows
    // the failure as an Error whose message names the offending column.
    void badRowsFailTheListing() {
        QFETCH(QString, insert);
        QFETCH(QString, named);
        awaitTask(m_db->upsertPlaylist(m3u("good")));
        execute(*m_db, insert);
        try {
            awaitTask(m_db->getPlaylists());
            QFAIL("the listing must fail");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        }
    }
};

STELLACAST_TEST_MAIN(TestLocalDatabasePlaylists)
#include "test_local_database_playlists.moc"
