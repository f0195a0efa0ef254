// Browse, search and series reads of the channel store against a real SQLite file.
#include <QCoro/QCoroTask>

#include "await_task.h"
#include "channel_store_fixture.h"
#include "in_memory_secure_store.h"
#include "test_main.h"

using namespace stellacast;
using namespace stellacast::test;

// Registers these types with Qt's meta-type system so the data-driven tests below can hold them in
// QTest columns and read them back with QFETCH.
Q_DECLARE_METATYPE(std::optional<stellacast::ChannelOrder>)
Q_DECLARE_METATYPE(stellacast::GroupOrder)
Q_DECLARE_METATYPE(stellacast::SeriesOrder)
Q_DECLARE_METATYPE(std::optional<stellacast::ContentCategory>)

namespace {

// Keeps the names in the order the store returned them, so the group-order tests can check the
// sort itself.
QStringList groupNames(const QList<GroupCount>& groups) {
    QStringList names;
    for (const auto& group : groups) names << group.name;
    return names;
}

// Builds a movie in group "G", so the order tests vary only the name, group order and sort hint.
ChannelItem orderedEntry(const QString& id, const QString& name, std::optional<int> groupOrder,
                         int sortHint) {
    ChannelItem item = makeEntry(id, ContentCategory::movie, QString("G"), name);
    item.groupOrder = groupOrder;
    item.sortHint = sortHint;
    return item;
}

}  // namespace

class TestChannelStoreReads : public QObject {
    Q_OBJECT
private:
    // Declared before m_db because m_db is built from it, and members are constructed in
    // declaration order.
    InMemorySecureStore m_secrets;
    LocalDatabaseService m_db{m_secrets};

private slots:
    // QtTest calls init before every test function, so each test starts from an empty store and
    // only sees the rows it inserts.
    void init() { clearStore(m_db); }

    // 130 live rows give two full pages of 60 and a last page of 10. The first 10 rows are moved
    // into group "Ten" to check that a group filter shrinks the page.
    void pagesHoldSixtyRowsAndANegativeOffsetReadsTheFirst() {
        QList<ChannelItem> items = makeEntries(130);
        for (int i = 0; i < 10; ++i) items[i].groupName = "Ten";
        awaitTask(m_db.insertChannelsChunk(items, 0));
        auto page = [&](int offset, std::optional<QString> group = {}) {
            return idsOf(awaitTask(m_db.getChannelsPaged(ContentCategory::live, group, offset,
                                                              ChannelOrder::playlistDefault)));
        };
        const QStringList first = page(0);
        QCOMPARE(first.size(), 60);
        QCOMPARE(first.first(), QString("e0"));
        // A negative offset reads the same page as offset 0.
        QCOMPARE(page(-5), first);
        QCOMPARE(page(60).first(), QString("e60"));
        QCOMPARE(page(120).size(), 10);
        QCOMPARE(page(0, QString("Ten")).size(), 10);
        // With only live rows stored, the movie section has no rows to return.
        QCOMPARE(awaitTask(m_db.getChannelsPaged(ContentCategory::movie)).size(), 0);
    }

    void channelOrders_data() {
        QTest::addColumn<std::optional<ChannelOrder>>("order");
        QTest::addColumn<QStringList>("expected");
        // With no order given, rows sort by name ignoring case: alpha, Beta, delta, gamma.
        QTest::newRow("store default")
            << std::optional<ChannelOrder>() << QStringList{"r1", "r2", "r4", "r3"};
        // r2 and r4 share group order 1, and r4 comes first. Neither insertion order nor name
        // would put it there, so its lower sort hint (2 against 9) decides the tie. r1 (3)
        // follows, and r3, with no group order, comes last.
        QTest::newRow("playlistDefault")
            << std::optional(ChannelOrder::playlistDefault) << QStringList{"r4", "r2", "r1", "r3"};
        QTest::newRow("nameAsc") << std::optional(ChannelOrder::nameAsc)
                                 << QStringList{"r1", "r2", "r4", "r3"};
        // Newest first: the reverse of insertion order r1, r2, r3, r4.
        QTest::newRow("recentlyAdded")
            << std::optional(ChannelOrder::recentlyAdded) << QStringList{"r4", "r3", "r2", "r1"};
        QTest::newRow("custom") << std::optional(ChannelOrder::custom)
                                << QStringList{"r4", "r2", "r1", "r3"};
        // Binary order puts "Beta" first, since capital B sorts before every lower-case letter.
        QTest::newRow("name ASC") << std::optional(ChannelOrder::nameAscPlain)
                                  << QStringList{"r2", "r1", "r4", "r3"};
        // The exact reverse of the binary ascending order, so "Beta" comes last.
        QTest::newRow("name DESC")
            << std::optional(ChannelOrder::nameDesc) << QStringList{"r3", "r4", "r1", "r2"};
    }
    // The names differ in case and the group orders and sort hints disagree with them, so each
    // order gives a different row sequence.
    void channelOrders() {
        QFETCH(std::optional<ChannelOrder>, order);
        QFETCH(QStringList, expected);
        // Names differ in case so that NOCASE and binary order disagree; a missing group
        // order sorts last.
        awaitTask(m_db.insertChannelsChunk(
            {orderedEntry("r1", "alpha", 3, 0), orderedEntry("r2", "Beta", 1, 9),
             orderedEntry("r3", "gamma", {}, 1), orderedEntry("r4", "delta", 1, 2)},
            0));
        const auto page =
            awaitTask(m_db.getChannelsPaged(ContentCategory::movie, {}, 0, order));
        QCOMPARE(idsOf(page), expected);
    }

    void groupOrders_data() {
        QTest::addColumn<GroupOrder>("order");
        QTest::addColumn<QStringList>("expected");
        // Groups sort by group order: arts has 1 (from a1), News has 2, and the ungrouped rows,
        // with none, come last.
        QTest::newRow("playlistDefault")
            << GroupOrder::playlistDefault << QStringList{"arts", "News", "Uncategorised"};
        // The ungrouped pair comes first rather than by its label's spelling, and "arts" precedes
        // "News", so case is ignored.
        QTest::newRow("nameAsc") << GroupOrder::nameAsc
                                 << QStringList{"Uncategorised", "arts", "News"};
        // Groups rank by their newest row: n1 was inserted last, u3 before it, and a2 earlier
        // still.
        QTest::newRow("recentlyAdded")
            << GroupOrder::recentlyAdded << QStringList{"News", "Uncategorised", "arts"};
    }
    void groupOrders() {
        QFETCH(GroupOrder, order);
        QFETCH(QStringList, expected);
        // The movie row in "Films" checks that groups are read only from the requested section.
        QList<ChannelItem> items{makeEntry("a1", ContentCategory::live, QString("arts")),
                                 makeEntry("a2", ContentCategory::live, QString("arts")),
                                 makeEntry("u1", ContentCategory::live),
                                 makeEntry("u2", ContentCategory::live),
                                 makeEntry("u3", ContentCategory::live),
                                 makeEntry("n1", ContentCategory::live, QString("News")),
                                 makeEntry("m1", ContentCategory::movie, QString("Films"))};
        items[0].groupOrder = 1;
        items[5].groupOrder = 2;
        awaitTask(m_db.insertChannelsChunk(items, 0));
        const auto groups = awaitTask(m_db.getGroups(ContentCategory::live, order));
        QCOMPARE(groupNames(groups), expected);
        // Rows without a group come back as one "Uncategorised" pair with their count.
        for (const auto& group : groups)
            QCOMPARE(group.count, group.name == "arts" ? 2 : group.name == "News" ? 1 : 3);
    }

    // Four live and three movie rows. One live row is moved to playlist "p2", so each filter alone
    // and the two together give different counts.
    void countsFilterBySectionAndPlaylist() {
        QList<ChannelItem> items = makeEntries(4);
        items.append(makeEntries(3, "m", ContentCategory::movie));
        items[0].playlistId = "p2";
        awaitTask(m_db.insertChannelsChunk(items, 0));
        QCOMPARE(awaitTask(m_db.countChannels()), 7);
        QCOMPARE(awaitTask(m_db.countChannels(ContentCategory::live)), 4);
        QCOMPARE(awaitTask(m_db.countChannels({}, QString("p2"))), 1);
        QCOMPARE(awaitTask(m_db.countChannels(ContentCategory::movie, QString("p1"))), 3);
    }

    // A missing id gives an empty optional, not an error.
    void entriesByIds() {
        awaitTask(m_db.insertChannelsChunk(makeEntries(5), 0));
        QCOMPARE(awaitTask(m_db.getChannelById("e3"))->id, QString("e3"));
        QCOMPARE(awaitTask(m_db.getChannelById("nope")), std::nullopt);
        // The unknown id is skipped and the repeated "e4" comes back once. The result is sorted
        // before comparing because this test does not check order.
        QStringList found =
            idsOf(awaitTask(m_db.getChannelsByIds({"e4", "gone", "e1", "e4"})));
        found.sort();
        QCOMPARE(found, (QStringList{"e1", "e4"}));
    }

    // The trace records every statement the store runs. Empty id lists and queries that are only
    // whitespace must return empty without touching the database.
    void emptyInputsRunNoQuery() {
        StatementTrace trace(m_db);
        QVERIFY(awaitTask(m_db.getChannelsByIds({})).isEmpty());
        QVERIFY(awaitTask(m_db.getSeriesByIds({})).isEmpty());
        QVERIFY(awaitTask(m_db.searchChannels("   ")).isEmpty());
        QVERIFY(awaitTask(m_db.searchSeries(" \t ")).isEmpty());
        QCOMPARE(trace.statements(), QStringList());
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<std::optional<ContentCategory>>("section");
        QTest::addColumn<QStringList>("expected");
        const std::optional<ContentCategory> any;
        // "%" is matched literally, so "1005 Sport" and "100X Sport" do not match "100%".
        QTest::newRow("trailing percent is literal") << "100%" << any << QStringList{"pct"};
        // "_" keeps its one-character wildcard meaning, so "IceXAge 2" matches as well as
        // "Ice_Age".
        QTest::newRow("underscore is any one character")
            << "Ice_Age" << any << QStringList{"ice1", "ice2"};
        QTest::newRow("ASCII case ignored, query trimmed")
            << "  abc news " << any << QStringList{"abc"};
        // The C++ literal holds a single backslash. It matches "AC\DC Live" but not "ACDC Live",
        // so the backslash is not treated as an escape.
        QTest::newRow("backslash is literal") << "AC\\DC" << any << QStringList{"acdc"};
        QTest::newRow("section filter")
            << "sport" << std::optional(ContentCategory::movie) << QStringList{"mov"};
        // With no section filter, the movie "Sport Movie" joins the three live rows whose names
        // contain "Sport". Results are sorted ids, not the store's order.
        QTest::newRow("all sections") << "Sport" << any << QStringList{"mov", "num", "pct", "x100"};
    }
    void search() {
        QFETCH(QString, query);
        QFETCH(std::optional<ContentCategory>, section);
        QFETCH(QStringList, expected);
        awaitTask(
            m_db.insertChannelsChunk({makeEntry("pct", ContentCategory::live, {}, "100% Sport"),
                                      makeEntry("num", ContentCategory::live, {}, "1005 Sport"),
                                      makeEntry("x100", ContentCategory::live, {}, "100X Sport"),
                                      makeEntry("ice1", ContentCategory::live, {}, "Ice_Age"),
                                      makeEntry("ice2", ContentCategory::live, {}, "IceXAge 2"),
                                      makeEntry("abc", ContentCategory::live, {}, "ABC News"),
                                      makeEntry("acdc", ContentCategory::live, {}, "AC\\DC Live"),
                                      makeEntry("accdc", ContentCategory::live, {}, "ACDC Live"),
                                      makeEntry("mov", ContentCategory::movie, {}, "Sport Movie")},
                                     0));
        QStringList found = idsOf(awaitTask(m_db.searchChannels(query, section)));
        found.sort();
        QCOMPARE(found, expected);
    }

    // Seventy matching rows are cut to 60 results.
    void searchStopsAtSixty() {
        awaitTask(m_db.insertChannelsChunk(makeEntries(70), 0));
        QCOMPARE(awaitTask(m_db.searchChannels("Entry")).size(), 60);
    }

    // The placeholder has an empty stream URL and is left out of the episode list, though its name
    // "Show" would sort first. The other rows have no season, so season 1 is the only one listed.
    void episodesWithoutSeasonAreSeasonOne() {
        ChannelItem placeholder = makeEpisode("ph", "s1", "Show", {}, {});
        placeholder.streamUrl.clear();
        awaitTask(m_db.insertChannelsChunk(
            {placeholder, makeEpisode("e2", "s1", "Show E2", {}, 2),
             makeEpisode("e1", "s1", "Show E1", {}, 1), makeEpisode("eb", "s1", "Show b", {}, {}),
             makeEpisode("ea", "s1", "show A", {}, {}), makeEpisode("x", "s2", "Other", 4, 1)},
            0));
        QCOMPARE(awaitTask(m_db.getSeasons("s1")), QList<int>{1});
        // The expected sequence follows the names ignoring case: "show A", "Show b", "Show E1",
        // "Show E2".
        QCOMPARE(idsOf(awaitTask(m_db.getEpisodes("s1", 1))),
                 (QStringList{"ea", "eb", "e1", "e2"}));
        QVERIFY(awaitTask(m_db.getEpisodes("s1", 2)).isEmpty());
        // A series with an explicit season lists that season, here 4.
        QCOMPARE(awaitTask(m_db.getSeasons("s2")), QList<int>{4});
    }

    // With no series id, the row's name serves as the series key for seasons and lookups, and its
    // group is carried onto the series.
    void seriesWithoutIdIsKnownByName() {
        awaitTask(
            m_db.insertChannelsChunk({makeEpisode("n1", {}, "Lone Show", 2, 1, "Drama")}, 0));
        QCOMPARE(awaitTask(m_db.getSeasons("Lone Show")), QList<int>{2});
        const auto series = awaitTask(m_db.getSeriesByIds({"Lone Show"}));
        QCOMPARE(series.size(), 1);
        QCOMPARE(series.first().title, QString("Lone Show"));
        QCOMPARE(series.first().groupName, std::optional<QString>("Drama"));
    }

    void seriesOrders_data() {
        QTest::addColumn<SeriesOrder>("order");
        QTest::addColumn<QStringList>("expected");
        // Series appear in insertion order: s-b, s-a, s-c.
        QTest::newRow("playlistDefault")
            << SeriesOrder::playlistDefault << QStringList{"s-b", "s-a", "s-c"};
        // Titles sort ignoring case: Alpha, beta, Gamma. Binary order would put "beta" last.
        QTest::newRow("titleAsc") << SeriesOrder::titleAsc << QStringList{"s-a", "s-b", "s-c"};
        QTest::newRow("titleDesc") << SeriesOrder::titleDesc << QStringList{"s-c", "s-b", "s-a"};
        // Newest first: s-c was inserted last and s-b first.
        QTest::newRow("recentlyAdded")
            << SeriesOrder::recentlyAdded << QStringList{"s-c", "s-a", "s-b"};
    }
    void seriesOrders() {
        QFETCH(SeriesOrder, order);
        QFETCH(QStringList, expected);
        QList<ChannelItem> rows{makeEpisode("1", "s-b", "x", 1, 1, "G"),
                                makeEpisode("2", "s-a", "x", 1, 1, "G"),
                                makeEpisode("3", "s-c", "x", 1, 1, "H")};
        rows[0].seriesTitle = "beta";
        rows[1].seriesTitle = "Alpha";
        rows[2].seriesTitle = "Gamma";
        awaitTask(m_db.insertChannelsChunk(rows, 0));
        QCOMPARE(seriesIdsOf(awaitTask(m_db.getSeriesList({}, order))), expected);
        QCOMPARE(seriesIdsOf(awaitTask(m_db.getSeriesList(QString("H"), order))),
                 QStringList{"s-c"});
    }

    // The ids are zero-padded to three digits so string order matches number order and s000 sorts
    // first. countSeries still reports all 510 series, beyond the list's cap of 500.
    void seriesListStopsAt500() {
        QList<ChannelItem> rows;
        for (int i = 0; i < 510; ++i)
            rows << makeEpisode(QString::number(i), QString("s%1").arg(i, 3, 10, QChar('0')), "x",
                                1, 1);
        awaitTask(m_db.insertChannelsChunk(rows, 0));
        const auto list = awaitTask(m_db.getSeriesList({}, SeriesOrder::titleAsc));
        QCOMPARE(list.size(), 500);
        QCOMPARE(list.first().seriesId, QString("s000"));
        QCOMPARE(awaitTask(m_db.countSeries()), 510);
    }

    // Series a has two episodes, b and c one each, and d has no group.
    void seriesLookupsGroupsAndSearch() {
        QList<ChannelItem> rows{
            makeEpisode("a1", "a", "a S01E01", 1, 1, "Drama"),
            makeEpisode("a2", "a", "a S01E02", 1, 2, "Drama"),
            makeEpisode("b1", "b", "b S01E01", 1, 1, "Drama"),
            makeEpisode("c1", "c", "c S01E01", 1, 1, "Kids"),
            makeEpisode("d1", "d", "d S01E01", 1, 1),
        };
        rows[0].seriesTitle = "Zoo 100%";
        rows[2].seriesTitle = "zebra";
        rows[3].seriesTitle = "Quiet";
        awaitTask(m_db.insertChannelsChunk(rows, 0));

        // In the order of the ids asked for; unknown ids are skipped.
        QCOMPARE(seriesIdsOf(awaitTask(m_db.getSeriesByIds({"c", "zz", "a"}))),
                 (QStringList{"c", "a"}));
        // Groups count series, not episodes: Drama holds three rows but only two series. Series d,
        // with no group, adds no entry.
        const auto groups = awaitTask(m_db.getSeriesGroups(GroupOrder::nameAsc));
        QCOMPARE(groups, (QList<GroupCount>{{"Drama", 2}, {"Kids", 1}}));
        // The query is trimmed and case is ignored. "zebra" sorts before "Zoo 100%" by title, and
        // the other titles contain no "z".
        QCOMPARE(seriesIdsOf(awaitTask(m_db.searchSeries(" Z "))), (QStringList{"b", "a"}));
        // "%" is literal here too, matching only the title ending in "0%".
        QCOMPARE(seriesIdsOf(awaitTask(m_db.searchSeries("0%"))), QStringList{"a"});
        QCOMPARE(awaitTask(m_db.countSeries()), 4);
    }
};

STELLACAST_TEST_MAIN(TestChannelStoreReads)
#include "test_channel_store_reads.moc"
