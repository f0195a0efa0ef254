// The browse screens' pages, read through the store with its page indexes, against the plain
// statements run on a copy of the same file that has only the schema's own five indexes (so
// SQLite sorts every page itself). Every page of every order must hold exactly the same rows in
// exactly the same order, ties included.
#include <sqlite3.h>

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <random>

#include "await_task.h"
#include "channel_store_fixture.h"
#include "in_memory_secure_store.h"
#include "legacy_database.h"
#include "test_main.h"

using namespace stellacast;
using namespace stellacast::test;

namespace {

constexpr int kPage = 60;

// A playlist with every kind of tie the orders can meet: names equal but for case, equal
// names, shared sort hints, missing group orders, entries without a group, accents.
QList<ChannelItem> generatedEntries() {
    std::mt19937 random(7);
    const QStringList words{"news",  "News",  "NEWS", "Sport", "sport", "Émile", "émile", "Zed",
                            "alpha", "Alpha", "_x",   "%y",    "Ökö",   "b",     "B",     "Cinema"};
    const QList<std::optional<QString>> groups{std::nullopt, "UK | News", "uk | news",
                                               "Movies",     "Adult",     "Kids"};
    QList<ChannelItem> items;
    const std::pair<ContentCategory, int> sections[] = {
        {ContentCategory::live, 700}, {ContentCategory::movie, 1300}, {ContentCategory::series, 0}};
    for (const auto& [category, count] : sections) {
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("%1_%2").arg(enumName(category)).arg(i);
            QString name = words.at(int(random() % words.size()));
            if (random() % 3 != 0) name += QStringLiteral(" %1").arg(random() % 50);
            ChannelItem item =
                makeEntry(id, category, groups.at(int(random() % groups.size())), name);
            if (random() % 5 != 0) item.groupOrder = int(random() % 4);
            if (random() % 4 == 0) item.sortHint = int(random() % 30);
            items.append(item);
        }
    }
    // 650 series (more than the grid's 500), some with episodes and seasons, some only a card.
    for (int s = 0; s < 650; ++s) {
        const QString series = QStringLiteral("s%1").arg(s);
        const QString title = words.at(int(random() % words.size())) + QString::number(s % 40);
        const std::optional<QString> group = groups.at(int(random() % groups.size()));
        ChannelItem card =
            makeEpisode(series + "_card", series, title, std::nullopt, std::nullopt, group);
        card.streamUrl.clear();
        card.seriesTitle = random() % 6 == 0 ? std::nullopt : std::optional<QString>(title);
        if (random() % 3 == 0) card.seriesId.reset();  // a series named by its row
        if (random() % 5 != 0) card.groupOrder = int(random() % 4);
        items.append(card);
        for (int e = 0; e < int(random() % 4); ++e)
            items.append(makeEpisode(series + QStringLiteral("_e%1").arg(e), card.seriesId,
                                     title + QStringLiteral(" S1E%1").arg(e), int(random() % 3), e,
                                     group));
    }
    // Written out of order, so rowid, sort order and name disagree.
    std::shuffle(items.begin(), items.end(), random);
    return items;
}

// A statement's rows on a raw connection: the "id" column of each (or "series_id").
QStringList column(sqlite3* db, const QString& sql, const QVariantList& params, int index) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params.at(i);
        if (value.typeId() == QMetaType::Int)
            sqlite3_bind_int(stmt, i + 1, value.toInt());
        else
            sqlite3_bind_text(stmt, i + 1, value.toString().toUtf8().constData(), -1,
                              SQLITE_TRANSIENT);
    }
    QStringList values;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        values << QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(stmt, index)));
    sqlite3_finalize(stmt);
    return values;
}

}  // namespace

Q_DECLARE_METATYPE(std::optional<stellacast::ChannelOrder>)

class TestChannelStorePages : public QObject {
    Q_OBJECT
private:
    InMemorySecureStore m_secrets;
    LocalDatabaseService m_db{m_secrets};
    QTemporaryDir m_folder;
    sqlite3* m_reference = nullptr;

private slots:
    void initTestCase() {
        clearStore(m_db);
        const QList<ChannelItem> items = generatedEntries();
        for (qsizetype at = 0; at < items.size(); at += 2000)
            awaitTask(m_db.insertChannelsChunk(items.mid(at, 2000), int(at)));
        // As after a refresh: single-series groups cleared, statistics gathered.
        awaitTask(m_db.cleanupFakeSeriesGroups(QStringLiteral("p1")));

        // The reference: the same rows with only the schema's own indexes.
        const QString copy = m_folder.filePath(QStringLiteral("reference.db"));
        awaitTask(m_db.run(
            [copy](SqliteConnection& c) { c.execute(QStringLiteral("VACUUM INTO ?"), {copy}); }));
        QCOMPARE(sqlite3_open(copy.toUtf8().constData(), &m_reference), SQLITE_OK);
        for (const auto& [name, definition] : pageIndexes())
            QCOMPARE(sqlite3_exec(m_reference,
                                  QStringLiteral("DROP INDEX %1").arg(name).toUtf8().constData(),
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
    }

    void cleanupTestCase() { sqlite3_close(m_reference); }

    void channelPagesMatchThePlainStatement_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<std::optional<QString>>("group");
        QTest::addColumn<std::optional<ChannelOrder>>("order");
        const std::pair<const char*, std::optional<ChannelOrder>> orders[] = {
            {"no fragment", std::nullopt},
            {"playlistDefault", ChannelOrder::playlistDefault},
            {"nameAsc", ChannelOrder::nameAsc},
            {"recentlyAdded", ChannelOrder::recentlyAdded},
            {"custom", ChannelOrder::custom},
            {"name ASC", ChannelOrder::nameAscPlain},
            {"name DESC", ChannelOrder::nameDesc}};
        for (const char* section : {"live", "movie"})
            for (const std::optional<QString>& group :
                 {std::optional<QString>(), std::optional<QString>("UK | News"),
                  std::optional<QString>("Kids")})
                for (const auto& [label, order] : orders)
                    QTest::addRow("%s %s %s", section, group ? qPrintable(*group) : "all", label)
                        << QString::fromLatin1(section) << group << order;
    }

    void channelPagesMatchThePlainStatement() {
        QFETCH(QString, section);
        QFETCH(std::optional<QString>, group);
        QFETCH(std::optional<ChannelOrder>, order);
        const ContentCategory category =
            section == QLatin1String("live") ? ContentCategory::live : ContentCategory::movie;
        QString sql = QStringLiteral("SELECT * FROM channels WHERE category = ?");
        QVariantList params{section};
        if (group) {
            sql += QStringLiteral(" AND group_name = ?");
            params << *group;
        }
        sql += QStringLiteral(" ORDER BY ") +
               (order ? orderFragment(*order) : QStringLiteral("name COLLATE NOCASE")) +
               QStringLiteral(" LIMIT ? OFFSET ?");
        int pages = 0;
        for (int offset = 0;; offset += kPage) {
            const QStringList expected =
                column(m_reference, sql, params + QVariantList{kPage, offset}, 0);
            const QStringList actual =
                idsOf(awaitTask(m_db.getChannelsPaged(category, group, offset, order)));
            QCOMPARE(actual, expected);
            ++pages;
            if (expected.size() < kPage) break;
        }
        QVERIFY(pages > 1 || group);
    }

    void seriesPagesMatchThePlainStatement_data() {
        QTest::addColumn<std::optional<QString>>("group");
        QTest::addColumn<SeriesOrder>("order");
        for (const std::optional<QString>& group :
             {std::optional<QString>(), std::optional<QString>("Kids")})
            for (const auto& [label, order] :
                 {std::pair{"playlistDefault", SeriesOrder::playlistDefault},
                  std::pair{"titleAsc", SeriesOrder::titleAsc},
                  std::pair{"titleDesc", SeriesOrder::titleDesc},
                  std::pair{"recentlyAdded", SeriesOrder::recentlyAdded}})
                QTest::addRow("%s %s", group ? qPrintable(*group) : "all", label) << group << order;
    }

    // The grid's pages are getSeriesList's 500 series cut into pages of 60, and getSeriesList
    // is the plain statement's answer.
    void seriesPagesMatchThePlainStatement() {
        QFETCH(std::optional<QString>, group);
        QFETCH(SeriesOrder, order);
        QString sql = QStringLiteral(
            "SELECT COALESCE(series_id, name) as series_id, "
            "COALESCE(MIN(series_title), series_id, name) as title, MIN(logo_url) as poster, "
            "MIN(group_name) as group_name, MIN(playlist_id) as playlist_id, "
            "COUNT(CASE WHEN stream_url != '' THEN 1 END) as episode_count, "
            "MAX(COALESCE(season, 1)) as max_season FROM channels WHERE category = 'series'");
        QVariantList params;
        if (group) {
            sql += QStringLiteral(" AND group_name = ?");
            params << *group;
        }
        sql += QStringLiteral(" GROUP BY COALESCE(series_id, name) ORDER BY ") +
               orderFragment(order) + QStringLiteral(" LIMIT ? OFFSET ?");
        const QStringList expected = column(m_reference, sql, params + QVariantList{500, 0}, 0);
        QVERIFY(!expected.isEmpty());
        if (!group) QCOMPARE(expected.size(), 500);

        const QList<SeriesItem> list = awaitTask(m_db.getSeriesList(group, order));
        QCOMPARE(seriesIdsOf(list), expected);
        QList<SeriesItem> paged;
        for (int offset = 0;; offset += kPage) {
            const QList<SeriesItem> page = awaitTask(m_db.getSeriesPage(group, order, offset));
            QVERIFY(page.size() <= kPage);
            paged += page;
            if (page.size() < kPage) break;
        }
        QCOMPARE(seriesIdsOf(paged), expected);
        QCOMPARE(paged, list);  // every column, not only the order
        QVERIFY(awaitTask(m_db.getSeriesPage(group, order, 500)).isEmpty());
        QCOMPARE(seriesIdsOf(awaitTask(m_db.getSeriesPage(group, order, -5))),
                 expected.mid(0, kPage));
    }

    // A load drops the group, page and name indexes and builds them after its end, with the
    // statistics, beside the reads and writes that go on; reads in between give the same pages.
    // A build cut short by the next load is finished by that load's end; a load cut short (the
    // process killed) leaves them to the next open.
    void bulkLoadsRebuildTheIndexesTheyDrop() {
        auto indexCount = [](LocalDatabaseService& db) {
            return scalar(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                             "'index' AND tbl_name = 'channels'"));
        };
        const qint64 all = indexCount(m_db);
        const auto page = [&] {
            QStringList read = idsOf(awaitTask(m_db.getChannelsPaged(
                ContentCategory::movie, std::nullopt, 600, ChannelOrder::nameDesc)));
            read += idsOf(awaitTask(m_db.getChannelsPaged(
                ContentCategory::live, QStringLiteral("UK | News"), 0, ChannelOrder::custom)));
            read += idsOf(awaitTask(m_db.getChannelsPaged(ContentCategory::movie, std::nullopt,
                                                          120, ChannelOrder::playlistDefault)));
            for (const GroupCount& group : awaitTask(m_db.getGroups(ContentCategory::movie)))
                read << QStringLiteral("%1=%2").arg(group.name).arg(group.count);
            return read;
        };
        const QStringList before = page();
        awaitTask(m_db.beginBulkLoad());
        QCOMPARE(indexCount(m_db), all - 7);
        QCOMPARE(page(), before);
        // Meanwhile the log is not copied into the file; afterwards every commit that grows it
        // past 1,000 pages copies it again.
        QCOMPARE(scalar(m_db, QStringLiteral("PRAGMA wal_autocheckpoint")), 0);
        awaitTask(m_db.insertChannelsChunk(
            {ChannelItem{"p1_during_load", "p1", "During", std::nullopt, "http://h/d.ts"}}, 0));
        awaitTask(m_db.endBulkLoad());
        QCOMPARE(scalar(m_db, QStringLiteral("PRAGMA wal_autocheckpoint")), 1000);
        QCOMPARE(page(), before);
        awaitTask(m_db.run([](SqliteConnection& c) {
            c.execute(QStringLiteral("DELETE FROM channels WHERE id = 'p1_during_load'"));
        }));
        awaitTask(m_db.waitForIndexes());
        QCOMPARE(indexCount(m_db), all);
        QCOMPARE(scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE idx = "
                                            "'idx_ch_page_name'")),
                 qint64(1));

        // The next load begins while the build may still run, and ends twice.
        awaitTask(m_db.beginBulkLoad());
        awaitTask(m_db.endBulkLoad());
        awaitTask(m_db.beginBulkLoad());
        QCOMPARE(indexCount(m_db), all - 7);
        awaitTask(m_db.endBulkLoad());
        awaitTask(m_db.endBulkLoad());
        awaitTask(m_db.waitForIndexes());
        QCOMPARE(indexCount(m_db), all);
        QCOMPARE(page(), before);

        awaitTask(m_db.beginBulkLoad());
        {
            InMemorySecureStore secrets;
            LocalDatabaseService reopened(secrets);
            QCOMPARE(indexCount(reopened), all);
        }
        QCOMPARE(indexCount(m_db), all);
        QCOMPARE(page(), before);
    }
};

STELLACAST_TEST_MAIN(TestChannelStorePages)
#include "test_channel_store_pages.moc"
