// The content browser's rules against a real store, with recording UI services: paging, the
// sort fragments and labels, the sidebar, the search debounce, the parental gate, selection
// restore and reloads after a refresh.
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>

#include "await_task.h"
#include "browse_test_scope.h"
#include "channel_store_fixture.h"
#include "core/utils/app_identity.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "fixture_http_server.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/screens/browse/content_browser_controller.h"
#include "presentation/screens/browse/entry_actions.h"
#include "presentation/screens/browse/parental_gate.h"
#include "presentation/screens/browse/poster_rows_model.h"
#include "test_main.h"

using namespace stellacast;
using Pane = ContentBrowserController::Pane;

namespace {

ChannelItem entry(const QString& id, ContentCategory category, const QString& group,
                  const QString& name = {}) {
    return test::makeEntry(id, category, group, name);
}

QList<ChannelItem> numbered(int count, ContentCategory category, const QString& group,
                            const QString& prefix) {
    QList<ChannelItem> items;
    for (int i = 0; i < count; ++i)
        items.append(entry(prefix + QString::number(i), category, group,
                           QStringLiteral("%1 %2").arg(prefix).arg(i, 3, 10, QLatin1Char('0'))));
    return items;
}

// Polls until the condition holds; the event loop runs meanwhile.
template <typename Condition>
bool eventually(Condition condition, int ms = 10000) {
    return QTest::qWaitFor(condition, ms);
}

}  // namespace

class TestContentBrowser : public QObject {
    Q_OBJECT

    test::BrowseTestScope m_scope;
    test::RecordingNotices& m_notices = m_scope.notices;
    AppContainer* m_container = nullptr;
    int m_pinAsks = 0;
    bool m_pinAnswer = true;

    // The PIN dialog: counts the questions and answers as prepared.
    QCoro::Task<bool> askPin() {
        ++m_pinAsks;
        co_return m_pinAnswer;
    }

    LocalDatabaseService& db() { return m_container->service<LocalDatabaseService>(); }
    AppPreferencesService& prefs() { return m_container->service<AppPreferencesService>(); }

    void store(const QList<ChannelItem>& items) {
        test::awaitTask(db().insertChannelsChunk(items, 0));
    }

    std::unique_ptr<ContentBrowserController> open(ContentCategory category) {
        auto browser = std::make_unique<ContentBrowserController>();
        browser->setContainer(m_container);
        browser->setCategoryName(enumName(category));
        test::awaitTask(browser->init());
        ChannelPageModel* list =
            browser->pane() == Pane::Channels || browser->pane() == Pane::Posters
                ? browser->entries()
                : browser->paneEntries();
        if (!eventually([&] { return list->isStarted(); })) qFatal("the first page never came");
        return browser;
    }

private slots:
    void init() {
        m_scope.reset();
        m_container = m_scope.container.get();
        m_pinAsks = 0;
        m_pinAnswer = true;
        m_container->service<ParentalGate>().setAsker([this] { return askPin(); });
    }
    void cleanup() {
        m_scope.container.reset();
    }

    // The stored preference decides both fragments; the poster sort button names the menu
    // entry whose fragment is in use, or reads "Sort".
    void sortPreference_data() {
        QTest::addColumn<ContentSortOrder>("preference");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QString>("firstEntry");
        QTest::addColumn<QString>("label");
        // Written in the order b, a, C (rowids grow); names make the orders differ.
        QTest::newRow("playlist default")
            << ContentSortOrder::playlistDefault << QStringList{"Zeta", "alpha", "Beta"} << "m0"
            << "Default (Playlist Order)";
        QTest::newRow("name, case ignored")
            << ContentSortOrder::nameAsc << QStringList{"alpha", "Beta", "Zeta"} << "m1"
            << "Sort";
        QTest::newRow("recently added")
            << ContentSortOrder::recentlyAdded << QStringList{"Beta", "alpha", "Zeta"} << "m2"
            << "Recently added";
        QTest::newRow("custom without a stored order")
            << ContentSortOrder::custom << QStringList{"Zeta", "alpha", "Beta"} << "m0"
            << "Sort";
    }
    void sortPreference() {
        QFETCH(ContentSortOrder, preference);
        QFETCH(QStringList, groups);
        QFETCH(QString, firstEntry);
        QFETCH(QString, label);
        store({entry("m0", ContentCategory::movie, "Zeta", "nobody"),
               entry("m1", ContentCategory::movie, "alpha", "Alice"),
               entry("m2", ContentCategory::movie, "Beta", "bob")});
        prefs().setContentSortOrder(preference);
        auto browser = open(ContentCategory::movie);
        QStringList names;
        for (const GroupCount& g : browser->groups()->groups()) names << g.name;
        QCOMPARE(names, groups);
        QCOMPARE(browser->entries()->entries().first().id, firstEntry);
        QCOMPARE(browser->sortLabel(), label);

        // A menu choice replaces the order for this screen only and starts the grid over.
        browser->chooseSort(2);  // Name (Z → A)
        QCOMPARE(browser->sortLabel(), QStringLiteral("Name (Z → A)"));
        QVERIFY(eventually([&] { return browser->entries()->isStarted(); }));
        QCOMPARE(browser->entries()->entries().first().id, QStringLiteral("m0"));
        QCOMPARE(prefs().contentSortOrder(), preference);
    }

    // A page of exactly 60 asks for one more; a shorter one ends paging.
    void paging_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("moreAfterFirst");
        QTest::newRow("59") << 59 << false;
        QTest::newRow("60") << 60 << true;
        QTest::newRow("61") << 61 << true;
    }
    void paging() {
        QFETCH(int, stored);
        QFETCH(bool, moreAfterFirst);
        store(numbered(stored, ContentCategory::movie, "G", "m"));
        auto browser = open(ContentCategory::movie);
        ChannelPageModel* list = browser->entries();
        QCOMPARE(list->rowCount(), std::min(stored, 60));
        QCOMPARE(list->hasMore(), moreAfterFirst);
        test::awaitTask(list->loadMore());
        QCOMPARE(list->rowCount(), stored);
        QVERIFY(!list->hasMore());
        // Every row once, in the store's order for the default fragment.
        for (int i = 0; i < stored; ++i)
            QCOMPARE(list->entries()[i].id, QStringLiteral("m") + QString::number(i));
    }

    // The poster grid's rows of tiles over the entries: a short last row gains the next page's
    // first entries when it arrives, whole rows follow, a changed entry changes its row, and
    // another column count lays them out again.
    void posterRows() {
        store(numbered(130, ContentCategory::movie, "G", "m"));
        auto browser = open(ContentCategory::movie);
        ChannelPageModel* list = browser->entries();
        PosterRowsModel rows;
        rows.setColumns(7);
        rows.setSource(list);
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto tiles = [&rows](int row) {
            QStringList names;
            for (const QVariant& tile : rows.data(rows.index(row), PosterRowsModel::TilesRole).toList())
                names << QStringLiteral("%1:%2").arg(tile.toMap()["index"].toInt()).arg(tile.toMap()["name"].toString());
            return names;
        };
        QCOMPARE(rows.rowCount(), 9);  // 60 entries: eight rows of 7, one of 4
        QCOMPARE(tiles(8), (QStringList{"56:m 056", "57:m 057", "58:m 058", "59:m 059"}));
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        test::awaitTask(list->loadMore());
        QCOMPARE(rows.rowCount(), 18);  // 120 entries
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 8);
        QCOMPARE(tiles(8).size(), 7);
        QCOMPARE(tiles(8).last(), QStringLiteral("62:m 062"));
        test::awaitTask(list->loadMore());
        QCOMPARE(rows.rowCount(), 19);
        QCOMPARE(tiles(18), (QStringList{"126:m 126", "127:m 127", "128:m 128", "129:m 129"}));

        changed.clear();
        list->setProgress("m65", 0.5);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 9);
        QCOMPARE(rows.data(rows.index(9), PosterRowsModel::TilesRole).toList()[2].toMap()["progress"], QVariant(0.5));

        // Where the keys go: below a tile, onto the shorter last row's last tile, and nowhere
        // from the last row; any entry out of range comes back to the nearest one.
        QCOMPARE(rows.entryBelow(1), 8);
        QCOMPARE(rows.entryBelow(125), 129);
        QCOMPARE(rows.entryBelow(127), 127);
        QCOMPARE(rows.nearestEntry(200), 129);
        QCOMPARE(rows.nearestEntry(-5), 0);

        rows.setColumns(4);
        QCOMPARE(rows.rowCount(), 33);
        QCOMPARE(tiles(32), (QStringList{"128:m 128", "129:m 129"}));
    }

    // Keys held down read ahead of the focused row. Scrolled to the end of a long list, only the
    // pages near the rows shown and the selected entry's page stay in memory; a row whose page
    // was let go reads it again when shown.
    void longListKeepsFewPages() {
        const int stored = 40 * ChannelPageModel::kPageSize + 7;
        store(numbered(stored, ContentCategory::live, "G", "n"));
        auto browser = open(ContentCategory::live);
        ChannelPageModel* list = browser->entries();
        const auto id = [list](int row) { return list->data(list->index(row), ChannelPageModel::IdRole); };
        // The view's focus on row 5: pages are read on until two lie beyond it, and no further.
        QCOMPARE(list->rowCount(), 60);
        list->readAheadOf(5);
        QVERIFY(eventually([&] { return list->rowCount() == 180 && !list->isLoading(); }));
        QTest::qWait(50);
        QCOMPARE(list->rowCount(), 180);
        while (list->rowCount() < 700) test::awaitTask(list->loadMore());
        test::awaitTask(browser->activate(650));
        QCOMPARE(browser->selectedEntryId(), QStringLiteral("n650"));
        while (list->hasMore()) {
            id(list->rowCount() - 1);  // the view shows the last row
            test::awaitTask(list->loadMore());
        }
        QCOMPARE(list->rowCount(), stored);
        QVERIFY2(list->heldPages() <= ChannelPageModel::kHeldPages + 1,
                 qPrintable(QString::number(list->heldPages())));
        QCOMPARE(browser->selectedRow(), 650);
        QCOMPARE(browser->selectedEntryName(), QStringLiteral("n 650"));
        QCOMPARE(id(stored - 1), QVariant(QStringLiteral("n%1").arg(stored - 1)));

        QVERIFY(!list->at(100));
        QSignalSpy changed(list, &ChannelPageModel::dataChanged);
        QCOMPARE(id(100), QVariant(QString()));
        QCOMPARE(list->data(list->index(100), ChannelPageModel::PositionRole), QVariant(101));
        QVERIFY(eventually([&] { return id(100) == QVariant(QStringLiteral("n100")); }));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 60);
        QCOMPARE(changed.first().at(1).value<QModelIndex>().row(), 119);
        // Every held entry in row order, the selected one among them.
        const QList<ChannelItem> held = list->entries();
        QVERIFY(std::is_sorted(held.begin(), held.end(), [](const ChannelItem& a, const ChannelItem& b) {
            return a.id.mid(1).toInt() < b.id.mid(1).toInt();
        }));
        QVERIFY(std::any_of(held.begin(), held.end(), [](const ChannelItem& e) { return e.id == "n650"; }));
    }

    // Groups: hidden ones dropped (but counted under "All"), the custom order applied, and
    // the movie header's count for the selected group.
    void groupsHiddenAndCustom() {
        store({entry("a1", ContentCategory::movie, "A"), entry("a2", ContentCategory::movie, "A"),
               entry("b1", ContentCategory::movie, "B"), entry("c1", ContentCategory::movie, "C"),
               entry("l1", ContentCategory::live, "A")});
        prefs().setGroupHidden(QStringLiteral("movie"), QStringLiteral("B"), true);
        prefs().setCustomGroupOrder(QStringLiteral("movie"), {"C", "B"});
        prefs().setContentSortOrder(ContentSortOrder::custom);
        auto browser = open(ContentCategory::movie);
        const QList<GroupCount> expected{{"C", 1}, {"A", 2}};
        QCOMPARE(browser->groups()->groups(), expected);
        QCOMPARE(browser->groups()->totalCount(), 4);
        QCOMPARE(browser->groupTitle() + "(" + QString::number(browser->groupCount()) + ")",
                 QStringLiteral("All(4)"));
        test::awaitTask(browser->selectGroup("A"));
        QCOMPARE(browser->groupCount(), 2);
        QVERIFY(eventually([&] { return browser->entries()->rowCount() == 2; }));
    }

    // The selected row lands one row below the top: rows 40 high, 6 of padding, a 12-high
    // divider before the real groups; clamped to the scroll range.
    void sidebarOffset() {
        store({entry("1", ContentCategory::live, "One"), entry("2", ContentCategory::live, "Two"),
               entry("3", ContentCategory::live, "Three")});
        auto browser = open(ContentCategory::live);
        QCOMPARE(browser->sidebarOffset(1000), 1 * 40 + 6 - 40.0);  // "all"
        test::awaitTask(browser->selectGroup("Three"));
        QCOMPARE(browser->sidebarOffset(1000), 178.0);
        QCOMPARE(browser->sidebarOffset(100), 100.0);
        test::awaitTask(browser->selectGroup("recent"));
        QCOMPARE(browser->sidebarOffset(1000), 0.0);
        test::awaitTask(browser->selectGroup("Gone"));
        QCOMPARE(browser->sidebarOffset(1000), -1.0);
    }

    // Pseudo-groups never ask for the PIN and are remembered; an adult group asks once,
    // stays unlocked while selected again, and locks when another group is chosen first.
    void parentalGateOnGroups() {
        store({entry("1", ContentCategory::live, "News"),
               entry("2", ContentCategory::live, "XXX Adults")});
        auto browser = open(ContentCategory::live);
        for (const char* key : {"all", "favorites", "recent"}) {
            test::awaitTask(browser->selectGroup(key));
            QCOMPARE(browser->selectedKey(), QString::fromLatin1(key));
            QCOMPARE(prefs().lastSelectedGroup("live"), QString::fromLatin1(key));
        }
        QCOMPARE(m_pinAsks, 0);

        m_pinAnswer = false;
        test::awaitTask(browser->selectGroup("XXX Adults"));
        QCOMPARE(m_pinAsks, 1);
        QCOMPARE(browser->selectedKey(), QStringLiteral("recent"));

        m_pinAnswer = true;
        test::awaitTask(browser->selectGroup("XXX Adults"));
        QCOMPARE(browser->selectedKey(), QStringLiteral("XXX Adults"));
        test::awaitTask(browser->selectGroup("XXX Adults"));
        QCOMPARE(m_pinAsks, 2);
        // An adult group is not remembered.
        QCOMPARE(prefs().lastSelectedGroup("live"), QStringLiteral("recent"));

        test::awaitTask(browser->selectGroup("News"));
        test::awaitTask(browser->selectGroup("XXX Adults"));
        QCOMPARE(m_pinAsks, 3);
    }

    // The last selected channel comes back when it belongs to the list; from another group the
    // first entry is taken; from an adult group nothing is selected.
    void selectionRestore_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected");
        QTest::newRow("found under All") << "all"
                                         << "n2"
                                         << "n2";
        QTest::newRow("not on the first page") << "all"
                                               << "s65"
                                               << "s65";
        QTest::newRow("in another group") << "Sports"
                                          << "n2"
                                          << "s0";
        QTest::newRow("adult channel") << "all"
                                       << "x1"
                                       << "";
        QTest::newRow("nothing stored") << "all"
                                        << ""
                                        << "n0";
    }
    void selectionRestore() {
        QFETCH(QString, group);
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        store(numbered(3, ContentCategory::live, "News", "n") +
              numbered(70, ContentCategory::live, "Sports", "s") +
              numbered(2, ContentCategory::live, "Adult XXX", "x"));
        prefs().setLastSelectedGroup("live", group);
        if (!stored.isEmpty()) prefs().setLastSelectedChannelId("live", stored);
        auto browser = open(ContentCategory::live);
        QCOMPARE(browser->selectedKey(), group);
        QTest::qWait(50);
        QVERIFY(eventually([&] { return browser->selectedEntryId() == selected; }));
        QCOMPARE(m_pinAsks, 0);
    }

    // A first choice selects and is remembered; choosing the selected channel again plays it.
    void secondChoicePlays() {
        store(numbered(3, ContentCategory::live, "News", "n"));
        auto browser = open(ContentCategory::live);
        QVERIFY(eventually([&] { return browser->selectedEntryId() == "n0"; }));
        QSignalSpy fullscreen(browser.get(), &ContentBrowserController::fullscreenRequested);
        test::awaitTask(browser->activate(1));
        QCOMPARE(browser->selectedEntryId(), QStringLiteral("n1"));
        QCOMPARE(prefs().lastSelectedChannelId("live"), QStringLiteral("n1"));
        QVERIFY(m_scope.navigator.playedIds().isEmpty());
        test::awaitTask(browser->activate(1));
        QCOMPARE(fullscreen.count(), 1);
        QCOMPARE(m_scope.navigator.playedIds(), QStringList{"n1"});
    }

    // Two keys, then three more within the debounce: one search, for the whole text.
    void searchDebounce() {
        store({entry("1", ContentCategory::live, "G", "abc one"),
               entry("2", ContentCategory::live, "G", "abd two"),
               entry("3", ContentCategory::movie, "G", "abc film")});
        auto browser = open(ContentCategory::live);
        test::StatementTrace trace(db());
        browser->setSearchText("ab");
        QCoreApplication::processEvents();  // the next key comes after a turn of the loop
        browser->setSearchText("abc");
        QCOMPARE(browser->pane(), Pane::Channels);
        QVERIFY(eventually([&] { return browser->pane() == Pane::Search; }));
        QVERIFY(eventually([&] { return browser->paneEntries()->isStarted(); }));
        QStringList searches;
        for (const QString& sql : trace.statements())
            if (sql.contains(QLatin1String("LIKE"))) searches << sql;
        QCOMPARE(searches.size(), 1);
        QCOMPARE(browser->paneEntries()->rowCount(), 1);
        QCOMPARE(browser->paneEntries()->entries().first().id, QStringLiteral("1"));

        // Only spaces: the normal list again; a search wins over "Favorites".
        browser->setSearchText("   ");
        browser->applySearchNow();
        QCOMPARE(browser->pane(), Pane::Channels);
        test::awaitTask(browser->selectGroup("favorites"));
        browser->setSearchText("abd");
        browser->applySearchNow();
        QCOMPARE(browser->pane(), Pane::Search);
    }

    // The long press adds a favorite; the favorites pane lists those of this section only.
    void favorites() {
        store({entry("l1", ContentCategory::live, "G"), entry("l2", ContentCategory::live, "G"),
               entry("m1", ContentCategory::movie, "G")});
        test::awaitTask(db().setFavorite("m1", true));
        auto browser = open(ContentCategory::live);
        test::awaitTask(browser->favorite(1));
        QCOMPARE(m_notices.shown.size(), 1);
        QCOMPARE(m_notices.shown.first().text, QStringLiteral("Added to favorites"));
        test::awaitTask(browser->selectGroup("favorites"));
        QCOMPARE(browser->pane(), Pane::Favorites);
        QVERIFY(eventually([&] { return browser->paneEntries()->isStarted(); }));
        QCOMPARE(browser->paneEntries()->rowCount(), 1);
        QCOMPARE(browser->paneEntries()->entries().first().id, QStringLiteral("l2"));
    }

    // A refresh that finishes reloads the groups and starts the list over, also on the manager
    // made afresh after a synchronisation; its progress events, a failed refresh and the
    // loading marks alone (which only show the banner) do not.
    void refreshReloads() {
        test::FixtureHttpServer sources;
        sources.setResponse("/list.m3u", {200,
                                          "#EXTM3U\n#EXTINF:-1 group-title=\"H\",Two\n"
                                          "http://127.0.0.1:9/2.ts\n"});
        sources.setResponse("/gone.m3u", {404, "gone"});
        store({entry("1", ContentCategory::live, "G")});
        auto browser = open(ContentCategory::live);
        auto playlist = [&](const QString& id, const QString& path) {
            Playlist made;
            made.id = id;
            made.name = id;
            made.type = PlaylistType::m3u;
            made.m3uUrl = sources.url(path).toString();
            made.createdAt = Timestamp::now();
            test::awaitTask(db().upsertPlaylist(made));
            return made;
        };

        m_container->setPlaylistLoading("p1", true);
        QVERIFY(browser->stillLoading());
        m_container->setPlaylistLoading("p1", false);
        QVERIFY(!browser->stillLoading());
        test::awaitTask(m_container->playlists()->refreshPlaylist(playlist("bad", "/gone.m3u")));
        QCOMPARE(browser->reloadCounter(), 0);

        m_container->invalidatePlaylists();  // as after a cloud synchronisation
        test::awaitTask(m_container->playlists()->refreshPlaylist(playlist("good", "/list.m3u")));
        QCOMPARE(browser->reloadCounter(), 1);
        QVERIFY(eventually([&] { return browser->groups()->groups().size() == 2; }));
        QVERIFY(eventually([&] { return browser->entries()->rowCount() == 2; }));
    }
};

STELLACAST_TEST_MAIN(TestContentBrowser)
#include "test_content_browser.moc"
