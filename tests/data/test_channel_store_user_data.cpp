// Favorites, watch history and resume positions of the channel store on a real SQLite file.
#include <QCoro/QCoroTask>

#include "await_task.h"
#include "channel_store_fixture.h"
#include "core/utils/timestamps.h"
#include "in_memory_secure_store.h"
#include "test_main.h"

using namespace stellacast;
using namespace stellacast::test;
using std::chrono::milliseconds;

// Members are constructed in declaration order, so m_secrets exists before m_db is built from it
// and is destroyed after it.
class TestChannelStoreUserData : public QObject {
    Q_OBJECT
private:
    InMemorySecureStore m_secrets;
    LocalDatabaseService m_db{m_secrets};

    // Writes a watch_history row with raw SQL instead of the store's write methods, so a test can
    // pick any watched time and pass an empty QVariant to leave resume or duration NULL. Values go
    // in table column order: id, watched time, resume, duration. INSERT OR REPLACE lets a later
    // call with the same id overwrite the row.
    void insertHistory(const QString& id, const QString& watchedAt, const QVariant& resume,
                       const QVariant& duration) {
        awaitTask(m_db.run([=](SqliteConnection& c) {
            c.execute("INSERT OR REPLACE INTO watch_history VALUES (?, ?, ?, ?)",
                      {id, watchedAt, resume, duration});
        }));
    }

private slots:
    void init() { clearStore(m_db); }

    // Favoriting an id that is already a favorite refreshes its added_at but does not add a second
    // row.
    void refavoritingKeepsOneRowWithTheNewerTime() {
        awaitTask(m_db.setFavorite("e1", true));
        const QString first =
            awaitTask(m_db.run([](SqliteConnection& c) {
                return c.select("SELECT added_at FROM favorites").value(0).value("added_at");
            })).toString();
        // Timestamps here carry milliseconds (as in '2025-01-01T10:00:00.000'), so a 3 ms pause
        // lets the second favorite get a later time than the first.
        QTest::qWait(3);
        awaitTask(m_db.setFavorite("e1", true));
        QCOMPARE(scalar(m_db, "SELECT COUNT(*) FROM favorites"), 1);
        const QString second =
            awaitTask(m_db.run([](SqliteConnection& c) {
                return c.select("SELECT added_at FROM favorites").value(0).value("added_at");
            })).toString();
        QVERIFY(parseTimestamp(second).isValid());
        // The timestamps are compared as strings; their fixed-width fields make text order the
        // same as time order.
        QVERIFY2(second > first, qPrintable(first + " / " + second));
    }

    void favoriteChannelsNewestFirstAndOnlyStoredEntries() {
        awaitTask(m_db.insertChannelsChunk(makeEntries(3), 0));
        awaitTask(m_db.run([](SqliteConnection& c) {
            c.executeScript(
                "INSERT INTO favorites VALUES "
                "('e0', '2025-01-01T10:00:00.000'), ('e2', '2025-03-01T10:00:00.000'),"
                "('gone', '2025-04-01T10:00:00.000'), ('e1', '2025-02-01T10:00:00.000')");
        }));
        QStringList ids;
        // Rows come newest added_at first: e2 (March), e1 (February), e0 (January). "gone" has a
        // favorite row but no channel row, so it is not returned.
        for (const auto& item : awaitTask(m_db.getFavoriteChannels())) ids << item.id;
        QCOMPARE(ids, (QStringList{"e2", "e1", "e0"}));
        // getFavoriteIds reads the favorites table alone, so "gone" is included. The result is
        // sorted first because its order is not what is being tested.
        QStringList favorites = awaitTask(m_db.getFavoriteIds());
        favorites.sort();
        QCOMPARE(favorites, (QStringList{"e0", "e1", "e2", "gone"}));  // the row of "gone" stays

        awaitTask(m_db.setFavorite("e2", false));
        QVERIFY(!awaitTask(m_db.getFavoriteIds()).contains("e2"));
    }

    // The fraction is resume divided by duration. 2000/100000 = 0.02 shows no bar, so a bar needs
    // more than 2 %. 99500/100000 = 0.995 and 150000/100000 = 1.5 are both capped at 0.98. A zero
    // or NULL duration, or a NULL resume, gives no value.
    void progressFraction_data() {
        QTest::addColumn<QVariant>("resume");
        QTest::addColumn<QVariant>("duration");
        QTest::addColumn<double>("expected");  // -1: no bar
        QTest::newRow("1 % is too little") << QVariant(1000) << QVariant(100000) << -1.0;
        QTest::newRow("exactly 2 %") << QVariant(2000) << QVariant(100000) << -1.0;
        QTest::newRow("3 %") << QVariant(3000) << QVariant(100000) << 0.03;
        QTest::newRow("99.5 % shows 98 %") << QVariant(99500) << QVariant(100000) << 0.98;
        QTest::newRow("past the end") << QVariant(150000) << QVariant(100000) << 0.98;
        QTest::newRow("no duration") << QVariant(5000) << QVariant(0) << -1.0;
        QTest::newRow("NULL duration") << QVariant(5000) << QVariant() << -1.0;
        QTest::newRow("NULL resume") << QVariant() << QVariant(100000) << -1.0;
    }
    void progressFraction() {
        QFETCH(QVariant, resume);
        QFETCH(QVariant, duration);
        QFETCH(double, expected);
        // Every data row writes the same id m1 with its own values.
        insertHistory("m1", "2025-01-01T10:00:00.000", resume, duration);
        const auto fraction = awaitTask(m_db.getWatchProgressFraction("m1"));
        if (expected < 0) {
            QCOMPARE(fraction, std::nullopt);
        } else {
            QVERIFY(fraction.has_value());
            // QCOMPARE on doubles is a fuzzy compare, so 3000/100000 matches 0.03.
            QCOMPARE(*fraction, expected);
        }
        // An id with no history row gives no fraction.
        QCOMPARE(awaitTask(m_db.getWatchProgressFraction("never-played")), std::nullopt);
    }

    // markWatched takes the duration before the position: 61234 comes back as the resume position
    // and 7200000 is stored as duration_ms.
    void resumePositions() {
        QCOMPARE(awaitTask(m_db.getResumePosition("m1")), std::nullopt);
        awaitTask(m_db.markWatched("m1", milliseconds(7200000), milliseconds(61234)));
        QCOMPARE(awaitTask(m_db.getResumePosition("m1")), milliseconds(61234));
        QCOMPARE(scalar(m_db, "SELECT duration_ms FROM watch_history"), 7200000);

        // Opening again keeps the resume data; a first opening starts from zero.
        awaitTask(m_db.touchWatchedAt("m1"));
        // m2 has no row yet.
        awaitTask(m_db.touchWatchedAt("m2"));
        QCOMPARE(awaitTask(m_db.getResumePosition("m1")), milliseconds(61234));
        QCOMPARE(scalar(m_db, "SELECT duration_ms FROM watch_history WHERE channel_id = 'm1'"),
                 7200000);
        // A first opening through touchWatchedAt stores a known position of 0, not an unknown one.
        QCOMPARE(awaitTask(m_db.getResumePosition("m2")), milliseconds(0));

        // A row whose resume and duration are both NULL reads back as an unknown position.
        insertHistory("m3", "2025-01-01T10:00:00.000", QVariant(), QVariant());
        QCOMPARE(awaitTask(m_db.getResumePosition("m3")), std::nullopt);
        awaitTask(m_db.touchWatchedAt("m3"));  // an unknown position stays unknown
        QCOMPARE(awaitTask(m_db.getResumePosition("m3")), std::nullopt);
    }

    // The 25 rows fall on January 1 to 25. The day is zero-padded to two digits, so i = 0 gives
    // "01", and string order matches date order. Only the newest 20 are returned, newest first:
    // r24 down to r5, while r0 to r4 drop out. Both getters must give the same ids in the same
    // order.
    void recentlyWatchedNewestTwenty() {
        for (int i = 0; i < 25; ++i)
            insertHistory(QString("r%1").arg(i),
                          QString("2025-01-%1T10:00:00.000").arg(i + 1, 2, 10, QChar('0')), 0, 0);
        QStringList expected;
        for (int i = 24; i >= 5; --i) expected << QString("r%1").arg(i);
        QCOMPARE(awaitTask(m_db.getRecentlyWatched()), expected);
        QCOMPARE(awaitTask(m_db.getRecentlyWatchedChannelIds()), expected);

        awaitTask(m_db.touchWatchedAt("r0"));  // now is later than every row above
        // r0 was the oldest row, and touching it moves it to the front.
        QCOMPARE(awaitTask(m_db.getRecentlyWatched()).first(), QString("r0"));
    }

    void clearHistoryOfOneSection() {
        QList<ChannelItem> items = makeEntries(2);
        items.append(makeEntries(2, "m", ContentCategory::movie));
        awaitTask(m_db.insertChannelsChunk(items, 0));
        // The five rows share one watched_at, so their order is not defined and the result is
        // sorted before comparing. e0 and e1 come from the first makeEntries call, and clearing
        // the live category removes them. The movie rows stay, and so does "orphan", which has no
        // channel row to give it a category.
        for (const QString id : {"e0", "e1", "m0", "m1", "orphan"}) insertHistory(id, "2025", 1, 2);
        awaitTask(m_db.clearHistoryForCategory(ContentCategory::live));
        QStringList left = awaitTask(m_db.getRecentlyWatched());
        left.sort();
        QCOMPARE(left, (QStringList{"m0", "m1", "orphan"}));
    }
};

STELLACAST_TEST_MAIN(TestChannelStoreUserData)
#include "test_channel_store_user_data.moc"
