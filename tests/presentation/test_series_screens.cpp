// The series browser, the content detail page and the series detail page against a real store,
// the fixture Xtream Codes server and cached M3U files, with recording UI services.
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "await_task.h"
#include "browse_test_scope.h"
#include "channel_store_fixture.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "data/services/playlist_parser_service.h"
#include "fixture_http_server.h"
#include "fixture_xtream_server.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/screens/browse/entry_actions.h"
#include "presentation/screens/browse/parental_gate.h"
#include "presentation/screens/detail/content_detail_controller.h"
#include "presentation/screens/series/series_browser_controller.h"
#include "presentation/screens/series/series_detail_controller.h"
#include "test_main.h"
#include "xtream_test_support.h"

using namespace stellacast;

namespace {

template <typename Condition>
bool eventually(Condition condition, int ms = 10000) {
    return QTest::qWaitFor(condition, ms);
}

// One series row per (series, episode): the store groups them into a card.
QList<ChannelItem> seriesRows(const QString& prefix, int count, const QString& group,
                              const QString& playlistId = QStringLiteral("p1")) {
    QList<ChannelItem> items;
    for (int i = 0; i < count; ++i) {
        const QString id = prefix + QString::number(i);
        ChannelItem row = test::makeEpisode(id + "-e1", id, id, 1, 1, group);
        row.seriesTitle = QStringLiteral("%1 %2").arg(prefix).arg(i, 3, 10, QLatin1Char('0'));
        row.playlistId = playlistId;
        items.append(row);
    }
    return items;
}

QStringList ids(const ChannelPageModel* model) {
    QStringList list;
    for (const ChannelItem& item : model->entries()) list << item.id;
    return list;
}

Playlist m3uPlaylist(const QString& id) {
    Playlist playlist;
    playlist.id = id;
    playlist.name = QStringLiteral("List");
    playlist.type = PlaylistType::m3u;
    playlist.m3uUrl = QStringLiteral("http://127.0.0.1:9/list.m3u");
    playlist.createdAt = Timestamp::now();
    return playlist;
}

}  // namespace

class TestSeriesScreens : public QObject {
    Q_OBJECT

    test::BrowseTestScope m_scope;
    AppContainer* m_container = nullptr;
    QStringList m_pinKeys;
    bool m_pinAnswer = true;

    QCoro::Task<bool> askPin() {
        m_pinKeys << m_container->service<ParentalGate>().unlockedCategory().value_or("");
        co_return m_pinAnswer;
    }

    LocalDatabaseService& db() { return m_container->service<LocalDatabaseService>(); }
    AppPreferencesService& prefs() { return m_container->service<AppPreferencesService>(); }
    void store(const QList<ChannelItem>& items) {
        test::awaitTask(db().insertChannelsChunk(items, 0));
    }
    void storePlaylists(const QList<Playlist>& playlists) {
        for (const Playlist& p : playlists) test::awaitTask(db().upsertPlaylist(p));
        test::awaitTask(m_container->playlists()->firstListLoaded());
    }

    std::unique_ptr<SeriesBrowserController> openBrowser() {
        auto browser = std::make_unique<SeriesBrowserController>();
        browser->setContainer(m_container);
        test::awaitTask(browser->init());
        if (!eventually([&] { return browser->entries()->isStarted(); }))
            qFatal("the first page never came");
        return browser;
    }
    // Reads every page the grid offers.
    static void readAll(SeriesBrowserController& browser) {
        while (browser.entries()->hasMore()) test::awaitTask(browser.entries()->loadMore());
    }
    static void settle(SeriesBrowserController& browser) {
        QVERIFY(eventually(
            [&] { return browser.entries()->isStarted() && !browser.entries()->isLoading(); }));
    }

    std::unique_ptr<SeriesDetailController> openSeries(const SeriesItem& series) {
        auto detail = std::make_unique<SeriesDetailController>();
        detail->setContainer(m_container);
        detail->setSeries(series.toRow());
        test::awaitTask(detail->load());
        return detail;
    }

    // What start() runs, awaited to the end so that no read outlives the test's store.
    static void open(ContentDetailController& page) {
        test::awaitTask(page.loadFavoriteState());
        test::awaitTask(page.loadDetails());
        QVERIFY(!page.isLoading());
    }

    // The question the PIN dialog was asked for: the gate names the key after granting it, so
    // the recorded key is the one before; the test compares how often it was asked instead.
    int pinAsks() const { return int(m_pinKeys.size()); }

private slots:
    void init() {
        m_scope.reset();
        m_container = m_scope.container.get();
        m_pinKeys.clear();
        m_pinAnswer = true;
        m_container->service<ParentalGate>().setAsker([this] { return askPin(); });
    }
    void cleanup() { m_scope.container.reset(); }

    // The full player's openings: entry id and the ids of its switching list.
    QList<std::pair<QString, QStringList>> played() const {
        QList<std::pair<QString, QStringList>> openings;
        for (const Route& route : m_scope.navigator.pushed) {
            if (route.screen() != Screen::Player) continue;
            QStringList listIds;
            for (const QVariant& entry : route.arguments().value("entries").toList())
                listIds << entry.toMap().value("id").toString();
            openings.append(
                {route.arguments().value("entry").toMap().value("id").toString(), listIds});
        }
        return openings;
    }

    // ---------------------------------------------------------------- series browser

    // Each menu entry re-keys the grid with its fragment; the screen always opens on the
    // playlist order, whatever was chosen last time.
    void sortFragments_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("label");
        // Written b, A, c: rowids grow in that order.
        QTest::newRow("default") << 0 << QStringList{"b", "A", "c"} << "Default (Playlist Order)";
        QTest::newRow("name, case ignored") << 1 << QStringList{"A", "b", "c"} << "Name (A → Z)";
        QTest::newRow("name descending") << 2 << QStringList{"c", "b", "A"} << "Name (Z → A)";
        QTest::newRow("recently added") << 3 << QStringList{"c", "A", "b"} << "Recently added";
    }
    void sortFragments() {
        QFETCH(int, choice);
        QFETCH(QStringList, order);
        QFETCH(QString, label);
        QList<ChannelItem> rows;
        for (const QString id : {"b", "A", "c"}) {
            ChannelItem row = test::makeEpisode(id + "-1", id, id, 1, 1, "Drama");
            row.groupOrder = 0;
            row.sortHint = int(rows.size());
            rows.append(row);
        }
        store(rows);
        auto browser = openBrowser();
        QCOMPARE(browser->sortLabel(), "Default (Playlist Order)");
        browser->chooseSort(choice);
        settle(*browser);
        QCOMPARE(ids(browser->entries()), order);
        QCOMPARE(browser->sortLabel(), label);
        auto again = openBrowser();
        QCOMPARE(again->sortLabel(), "Default (Playlist Order)");
    }

    // "All" lists at most the store's 500 series while its title counts every one; the sidebar
    // sums the categories; a category's title carries its loaded count.
    void allAndCategoryTitles() {
        store(seriesRows("s", 600, "Drama") + seriesRows("k", 200, "Kids"));
        auto browser = openBrowser();
        QVERIFY(eventually([&] { return browser->totalCount().has_value(); }));
        readAll(*browser);
        QCOMPARE(browser->entries()->rowCount(), 500);
        QCOMPARE(browser->selectionTitle(), "All(800)");
        QCOMPARE(browser->groups()->totalCount(), 800);
        test::awaitTask(browser->selectGroup("Kids"));
        settle(*browser);
        QCOMPARE(browser->selectionTitle(), "Kids(200)");
        readAll(*browser);
        QCOMPARE(browser->entries()->rowCount(), 200);
        QCOMPARE(browser->emptyText(), "No series found");
    }

    // Without categories the sidebar keeps its three fixed entries and "All" counts 0.
    void noCategories() {
        auto browser = openBrowser();
        QVERIFY(browser->groupsLoaded());
        QVERIFY(!browser->hasRealGroups());
        QCOMPARE(browser->groups()->rowCount(), GroupListModel::kPseudoRows);
        QCOMPARE(browser->groups()->data(browser->groups()->index(1), GroupListModel::CountRole),
                 0);
        QCOMPARE(browser->entries()->rowCount(), 0);
    }

    // Hidden categories stay out of the sidebar; a saved reorder becomes the custom order.
    void hiddenAndReordered() {
        store(seriesRows("a", 2, "Alpha") + seriesRows("b", 3, "Beta") +
              seriesRows("g", 1, "Gamma") + seriesRows("g2-", 1, "Gamma"));
        prefs().setGroupHidden("series", "Beta", true);
        auto browser = openBrowser();
        QStringList names;
        for (const GroupCount& g : browser->groups()->groups()) names << g.name;
        QCOMPARE(names, (QStringList{"Alpha", "Gamma"}));
        QCOMPARE(browser->groups()->totalCount(), 4);

        m_scope.navigator.results.enqueue(QStringList{"Gamma", "Alpha"});
        test::awaitTask(browser->openGroupReorder());
        const Route& reorder = m_scope.navigator.pushed.last();
        QCOMPARE(reorder.screen(), Screen::Reorder);
        const QVariantList entries = reorder.arguments().value("entries").toList();
        QCOMPARE(entries.first().toMap().value("subtitle").toString(), "2 series");
        QCOMPARE(prefs().contentSortOrder(), ContentSortOrder::custom);
        names.clear();
        for (const GroupCount& g : browser->groups()->groups()) names << g.name;
        QCOMPARE(names, (QStringList{"Gamma", "Alpha"}));
    }

    // Two letters, a pause shorter than the debounce, three more: one search for all five.
    // Blank queries show the grid; a search wins over the Favorites selection.
    void debouncedSearch() {
        store(seriesRows("Harbour", 3, "Drama") + seriesRows("Other", 2, "Drama"));
        test::awaitTask(db().setFavorite("Other0", true));
        auto browser = openBrowser();
        QVERIFY(browser->entries()->rowCount() == 5);
        // A busy machine can stretch a 200 ms pause past the wait; only a pause that really
        // stayed shorter proves that nothing was applied yet.
        QElapsedTimer sinceKey;
        const auto stillWaiting = [&](const QString& typed) {
            return sinceKey.elapsed() >= SeriesBrowserController::kSearchDebounceMs ||
                   browser->searchQuery() != typed;
        };
        browser->setSearchText("Ha");
        sinceKey.start();
        QTest::qWait(200);
        QVERIFY(stillWaiting("Ha"));
        browser->setSearchText("Harbo");
        sinceKey.start();
        QTest::qWait(200);
        QVERIFY(stillWaiting("Harbo"));  // 200 ms after the last key: still waiting
        QVERIFY(eventually([&] { return !browser->searchPending(); }));
        QCOMPARE(browser->searchQuery(), "Harbo");
        settle(*browser);
        QCOMPARE(browser->entries()->rowCount(), 3);
        QCOMPARE(browser->emptyText(), QString());

        browser->setSearchText("   ");
        browser->applySearchNow();
        settle(*browser);
        QCOMPARE(browser->entries()->rowCount(), 5);

        test::awaitTask(browser->selectGroup("favorites"));
        settle(*browser);
        QCOMPARE(ids(browser->entries()), QStringList{"Other0"});
        browser->setSearchText("harbour 001");
        browser->applySearchNow();
        settle(*browser);
        QCOMPARE(ids(browser->entries()), QStringList{"Harbour1"});
    }

    // The favorites in favorite order, the long press that only ever adds, and the recently
    // viewed series from the watch history.
    void favoritesAndRecent() {
        store(seriesRows("s", 4, "Drama"));
        auto browser = openBrowser();
        test::awaitTask(browser->selectGroup("favorites"));
        settle(*browser);
        QCOMPARE(browser->entries()->rowCount(), 0);
        QCOMPARE(browser->emptyText(), "No favorites yet.\nLong-press a series to add.");
        QCOMPARE(browser->selectionTitle(), "Favorites");

        test::awaitTask(browser->selectGroup("all"));
        settle(*browser);
        test::awaitTask(browser->favorite(2));
        test::awaitTask(browser->favorite(2));
        test::awaitTask(browser->favorite(0));
        QCOMPARE(m_scope.notices.shown.size(), 3);
        QCOMPARE(m_scope.notices.shown.last().text, "Added to favorites");
        QCOMPARE(test::awaitTask(db().getFavoriteIds()).count("s2"), 1);
        test::awaitTask(browser->selectGroup("favorites"));
        settle(*browser);
        QCOMPARE(ids(browser->entries()).size(), 2);
        QVERIFY(ids(browser->entries()).contains("s0"));

        test::awaitTask(db().touchWatchedAt("s3-e1"));
        test::awaitTask(browser->selectGroup("recent"));
        settle(*browser);
        QCOMPARE(ids(browser->entries()), QStringList{"s3"});
        QCOMPARE(browser->selectionTitle(), "Recently Viewed");
    }

    // An adult category asks once; staying in it does not ask again; leaving locks it. A
    // refused PIN leaves the selection alone. Opening an adult series from "All" asks with its
    // category, then shows its detail page keyed by the series id.
    void parentalGate() {
        store(seriesRows("x", 2, "XXX Adults") + seriesRows("d", 2, "Drama"));
        auto browser = openBrowser();
        test::awaitTask(browser->selectGroup("XXX Adults"));
        QCOMPARE(pinAsks(), 1);
        QCOMPARE(browser->selectedKey(), "XXX Adults");
        test::awaitTask(browser->selectGroup("XXX Adults"));
        QCOMPARE(pinAsks(), 1);
        test::awaitTask(browser->selectGroup("Drama"));
        m_pinAnswer = false;
        test::awaitTask(browser->selectGroup("XXX Adults"));
        QCOMPARE(pinAsks(), 2);
        QCOMPARE(browser->selectedKey(), "Drama");

        test::awaitTask(browser->selectGroup("all"));
        settle(*browser);
        const int adultRow = ids(browser->entries()).indexOf("x0");
        QVERIFY(adultRow >= 0);
        test::awaitTask(browser->openSeriesDetail(adultRow));
        QCOMPARE(pinAsks(), 3);
        QVERIFY(m_scope.navigator.pushed.isEmpty());
        m_pinAnswer = true;
        test::awaitTask(browser->openSeriesDetail(adultRow));
        QCOMPARE(m_container->service<ParentalGate>().unlockedCategory(), "XXX Adults");
        QCOMPARE(m_scope.navigator.pushed.size(), 1);
        const Route& detail = m_scope.navigator.pushed.first();
        QCOMPARE(detail.screen(), Screen::ContentDetail);
        QCOMPARE(detail.arguments().value("series").toMap().value("series_id").toString(), "x0");
    }

    // A refresh that finishes while the screen is open updates counts and grid by itself, once;
    // a playlist that only starts or stops loading, or a failed refresh, reloads nothing. The
    // manager recreated after a cloud synchronisation is followed.
    void refreshUpdatesCounts() {
        test::FixtureHttpServer sources;
        sources.setResponse("/list.m3u", {200,
                                          "#EXTM3U\n"
                                          "#EXTINF:-1 group-title=\"Drama\",Night Shift S01 E01\n"
                                          "http://127.0.0.1:9/series/u/p/101.mkv\n"
                                          "#EXTINF:-1 group-title=\"Drama\",Day Shift S01 E01\n"
                                          "http://127.0.0.1:9/series/u/p/201.mkv\n"});
        sources.setResponse("/gone.m3u", {404, "gone"});
        auto playlist = [&](const QString& id, const QString& path) {
            Playlist made = m3uPlaylist(id);
            made.m3uUrl = sources.url(path).toString();
            test::awaitTask(db().upsertPlaylist(made));
            return made;
        };
        store(seriesRows("s", 2, "Drama"));
        auto browser = openBrowser();
        QVERIFY(eventually([&] { return browser->totalCount() == 2; }));

        m_container->setPlaylistLoading("p1", true);
        QVERIFY(browser->stillLoading());
        m_container->setPlaylistLoading("p1", false);
        QVERIFY(!browser->stillLoading());
        test::awaitTask(m_container->playlists()->refreshPlaylist(playlist("bad", "/gone.m3u")));
        QCOMPARE(browser->reloadCounter(), 0);
        QCOMPARE(browser->entries()->rowCount(), 2);

        m_container->invalidatePlaylists();  // as after a cloud synchronisation
        test::awaitTask(m_container->playlists()->refreshPlaylist(playlist("good", "/list.m3u")));
        QCOMPARE(browser->reloadCounter(), 1);
        QVERIFY(eventually([&] {
            return browser->totalCount() == 4 && browser->entries()->rowCount() == 4 &&
                   browser->groups()->countOf("Drama") == 4;
        }));
    }

    // ---------------------------------------------------------------- content detail page

    void detailTexts_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("year");
        QTest::addColumn<double>("rating");
        QTest::addColumn<int>("stars");
        QTest::addColumn<QString>("ratingText");
        QTest::newRow("full date, low rating") << "2019-05-01"
                                               << "2019" << 2.4 << 2 << "2.40";
        QTest::newRow("short date, high rating") << "99"
                                                 << "99" << 8.6 << 5 << "8.60";
        QTest::newRow("half rounds up") << "2001"
                                        << "2001" << 2.5 << 3 << "2.50";
    }
    void detailTexts() {
        QFETCH(QString, date);
        QFETCH(QString, year);
        QFETCH(double, rating);
        QFETCH(int, stars);
        QFETCH(QString, ratingText);
        ContentDetailController page;
        page.setContainer(m_container);
        page.setSeries(SeriesItem{"s1", "Show", {}, {}, {}}.toRow());
        ContentDetails details;
        details.releaseDate = date;
        details.rating = rating;
        details.cast = {"alpha beta gamma", "   ", "solo"};
        page.setDetailsLoader(
            [details]() -> QCoro::Task<std::optional<ContentDetails>> { co_return details; });
        open(page);
        QCOMPARE(page.year(), year);
        QCOMPARE(page.filledStars(), stars);
        QCOMPARE(page.ratingText(), ratingText);
        QCOMPARE(page.plot(), "No description available.");
        const QVariantList cast = page.cast();
        QCOMPARE(cast[0].toMap().value("initials").toString(), "AB");
        QCOMPARE(cast[1].toMap().value("initials").toString(), "?");
        QCOMPARE(cast[1].toMap().value("name").toString(), "");
        QCOMPARE(cast[2].toMap().value("initials").toString(), "S");
    }

    void trailerAddresses() {
        const QString base = "https://video.example";
        QCOMPARE(ContentDetailController::trailerAddress("dQw4w9WgXcQ", base),
                 QUrl("https://video.example/watch?v=dQw4w9WgXcQ"));
        QCOMPARE(ContentDetailController::trailerAddress("https://t.example/x?y=1", base),
                 QUrl("https://t.example/x?y=1"));
        QCOMPARE(ContentDetailController::trailerAddress("http://[broken", base), std::nullopt);
        QCOMPARE(ContentDetailController::trailerAddress("  ", base), std::nullopt);
    }

    // A rich Xtream series: every detail from the server, the trailer opened as a watch page,
    // and a trailer nobody can open reported.
    void xtreamSeriesDetails() {
        test::FixtureXtreamServer server;
        server.useSamples();
        storePlaylists({test::xtreamPlaylist(server.host(), "xt")});
        ContentDetailController page;
        page.setContainer(m_container);
        page.setSeries(SeriesItem{"77", "Harbour Watch", {}, "Drama", "xt"}.toRow());
        QList<QUrl> opened;
        bool canOpen = true;
        page.setUrlOpener([&](const QUrl& url) {
            opened << url;
            return canOpen;
        });
        open(page);
        QCOMPARE(page.plot(), "Detectives by the sea.");
        QCOMPARE(page.year(), "2021");
        QCOMPARE(page.genre(), "Crime / Drama");
        QCOMPARE(page.backdrop(), "http://img.example/harbour_bd.jpg");
        QCOMPARE(page.cast().size(), 3);
        QCOMPARE(page.actionLabel(), "View Seasons");
        QVERIFY(page.hasTrailer());
        page.openTrailer();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().toString().endsWith("/watch?v=dQw4w9WgXcQ"));
        canOpen = false;
        page.openTrailer();
        QCOMPARE(m_scope.notices.shown.last().text, "Could not open trailer");

        test::awaitTask(page.act());
        QCOMPARE(m_scope.navigator.pushed.last().screen(), Screen::SeriesDetail);
        QCOMPARE(m_scope.navigator.pushed.last().arguments().value("series").toMap().value("title"),
                 "Harbour Watch");
    }

    // An M3U series has no details: the page shows its own texts and the plot fall-back; the
    // star stores the series id.
    void m3uSeriesWithoutDetails() {
        storePlaylists({m3uPlaylist("m1")});
        ContentDetailController page;
        page.setContainer(m_container);
        page.setSeries(SeriesItem{"Night Shift", "Night Shift", {}, "Drama", "m1"}.toRow());
        open(page);
        QVERIFY(!page.details());
        QCOMPARE(page.plot(), "No description available.");
        QCOMPARE(page.backdrop(), QString());
        QVERIFY(!page.hasTrailer());
        QVERIFY(page.hasFavoriteKey());
        test::awaitTask(page.flipFavorite());
        QVERIFY(page.isFavorite());
        QCOMPARE(test::awaitTask(db().getFavoriteIds()), QStringList{"Night Shift"});
        QCOMPARE(m_scope.notices.shown.last().text, "Added to favorites");
        test::awaitTask(page.flipFavorite());
        QCOMPARE(m_scope.notices.shown.last().text, "Removed from favorites");
        QVERIFY(test::awaitTask(db().getFavoriteIds()).isEmpty());
    }

    // Details that arrive after the page closed change nothing.
    void detailsAfterClose() {
        test::FixtureXtreamServer server;
        server.useSamples();
        test::FixtureResponse slow{200, test::xtreamSample("series_info.json")};
        slow.delayMs = 600;
        server.setAnswer("get_series_info", slow);
        storePlaylists({test::xtreamPlaylist(server.host(), "xt")});
        auto page = std::make_unique<ContentDetailController>();
        page->setContainer(m_container);
        page->setSeries(SeriesItem{"77", "Harbour Watch", {}, {}, "xt"}.toRow());
        page->start();
        QVERIFY(eventually([&] { return server.count("get_series_info") == 1; }));
        page->setShown(false);
        QTest::qWait(1200);
        QVERIFY(page->isLoading());
        QVERIFY(!page->details());
    }

    // A movie's page plays it with the list it was picked from; its favorite key is its id.
    void movieWatchNow() {
        ChannelItem movie = test::makeEntry("m1", ContentCategory::movie, "Action", "Film");
        ChannelItem other = test::makeEntry("m2", ContentCategory::movie, "Action", "Film 2");
        store({movie, other});
        const Route route = Route::contentDetail(movie, {movie, other});
        ContentDetailController page;
        page.setContainer(m_container);
        page.setEntry(route.arguments().value("entry").toMap());
        page.setEntries(route.arguments().value("entries").toList());
        QCOMPARE(page.actionLabel(), "Watch Now");
        QCOMPARE(page.favoriteKey(), "m1");
        test::awaitTask(page.act());
        const auto openings = played();
        QCOMPARE(openings.size(), 1);
        QCOMPARE(openings.first().first, "m1");
        QCOMPARE(openings.first().second, (QStringList{"m1", "m2"}));
    }

    // ---------------------------------------------------------------- series detail page

    // Fetched once from the account, stored, then read locally; seasons in order with
    // "All Episodes" for season 0; an episode plays with its season as the switching list.
    void xtreamFetchedOnce() {
        test::FixtureXtreamServer server;
        server.useSamples();
        storePlaylists({test::xtreamPlaylist(server.host(), "xt")});
        // The account's series list: two series rows without episodes, in playlist order.
        for (const QString id : {"77", "78"}) {
            ChannelItem row = test::makeEpisode("xt_" + id, id, id, {}, {}, "Drama");
            row.streamUrl.clear();
            row.playlistId = "xt";
            row.groupOrder = 0;
            row.sortHint = id == "77" ? 10 : 11;
            store({row});
        }
        const SeriesItem series{"77", "Harbour Watch", "http://img.example/p.jpg", "Drama", "xt"};
        auto first = openSeries(series);
        QCOMPARE(server.count("get_series_info"), 1);
        QCOMPARE(first->error(), QString());
        QVERIFY(!first->isLoading());
        QVERIFY(first->seasons().size() >= 2);
        QVERIFY(std::is_sorted(first->seasons().begin(), first->seasons().end()));
        QCOMPARE(first->selectedSeason(), first->seasons().first());
        QVERIFY(first->episodes()->rowCount() > 0);

        auto second = openSeries(series);
        QCOMPARE(server.count("get_series_info"), 1);
        // The stored episodes keep the series where its row stood in the playlist order.
        const QList<SeriesItem> grid =
            test::awaitTask(db().getSeriesList(std::nullopt, SeriesOrder::playlistDefault));
        QCOMPARE(grid.size(), 2);
        QCOMPARE(grid.first().seriesId, "77");
        QCOMPARE(second->seasons(), first->seasons());

        const int lastSeason = second->seasons().last();
        test::awaitTask(second->loadSeason(lastSeason));
        QCOMPARE(second->selectedSeason(), lastSeason);
        const QStringList season = ids(second->episodes());
        test::awaitTask(second->play(int(season.size()) - 1));
        const auto openings = played();
        QCOMPARE(openings.size(), 1);
        QCOMPARE(openings.first().first, season.last());
        QCOMPARE(openings.first().second, season);
        QCOMPARE(SeriesDetailController::seasonLabel(0), "All Episodes");
        QCOMPARE(SeriesDetailController::seasonLabel(2), "Season 2");
    }

    // An account that answers no episodes: the message and no seasons, no retry.
    void xtreamNoEpisodes() {
        test::FixtureXtreamServer server;
        server.setJson("get_series_info", "{\"seasons\":[],\"info\":{},\"episodes\":{}}");
        storePlaylists({test::xtreamPlaylist(server.host(), "xt")});
        auto detail = openSeries(SeriesItem{"9", "Empty", {}, {}, "xt"});
        QCOMPARE(detail->error(), "No episodes found for this series.");
        QVERIFY(detail->seasons().isEmpty());
        QVERIFY(!detail->canRetry());
    }

    // An account that answers an error: the failure with its reason and a retry, not "no
    // episodes"; the retry fetches once the server answers again.
    void xtreamFailureAndRetry() {
        test::FixtureXtreamServer server;
        server.setJson("get_series_info", "{\"error\":\"busy\"}", 503);
        storePlaylists({test::xtreamPlaylist(server.host(), "xt")});
        auto detail = openSeries(SeriesItem{"77", "Harbour Watch", {}, {}, "xt"});
        QVERIFY2(detail->error().startsWith("Could not load episodes: ") &&
                     detail->error().size() > QString("Could not load episodes: ").size(),
                 qPrintable(detail->error()));
        QVERIFY2(!detail->error().contains("p4ss"), qPrintable(detail->error()));
        QVERIFY(detail->canRetry());
        QVERIFY(detail->seasons().isEmpty());

        server.useSamples();
        test::awaitTask(detail->load());
        QCOMPARE(detail->error(), QString());
        QVERIFY(!detail->seasons().isEmpty());
        QVERIFY(detail->episodes()->rowCount() > 0);
        QCOMPARE(server.count("get_series_info"), 2);
    }

    // A series whose playlist was deleted is looked up in the only playlist left; stored
    // episodes keep their order and the badge counts rows, not episode numbers.
    void storedEpisodesAndSolePlaylist() {
        store({test::makeEpisode("e7", "show", "Show E7", 0, 7),
               test::makeEpisode("e5", "show", "Show E5", 0, 5),
               test::makeEpisode("e6", "show", "Show E6", 0, 6),
               test::makeEpisode("f1", "show", "Show S2E1", 2, 1)});
        auto detail = openSeries(SeriesItem{"show", "Show", {}, {}, "gone"});
        QCOMPARE(detail->seasons(), (QList<int>{0, 2}));
        QCOMPARE(ids(detail->episodes()), (QStringList{"e5", "e6", "e7"}));
        QCOMPARE(
            detail->episodes()->data(detail->episodes()->index(0), ChannelPageModel::PositionRole),
            1);
        QCOMPARE(detail->seasonList().first().toMap().value("label").toString(), "All Episodes");

        test::FixtureXtreamServer server;
        server.useSamples();
        storePlaylists({test::xtreamPlaylist(server.host(), "only")});
        auto fetched = openSeries(SeriesItem{"77", "Harbour Watch", {}, {}, "gone"});
        QCOMPARE(server.count("get_series_info"), 1);
        QVERIFY(!fetched->seasons().isEmpty());
    }

    // An M3U series read from the cached download; a cache that cannot be read shows the
    // failure, and Retry reads it once it can.
    void m3uFailureAndRetry() {
        storePlaylists({m3uPlaylist("m1")});
        const QString cache = PlaylistParserService::m3uCachePath("m1");
        QDir().mkpath(cache);  // a folder where the file should be: it cannot be read
        const SeriesItem series{"Night Shift", "Night Shift", {}, "Drama", "m1"};
        auto detail = openSeries(series);
        QVERIFY2(detail->error().startsWith("Could not load episodes: "),
                 qPrintable(detail->error()));
        QVERIFY(detail->canRetry());
        QVERIFY(detail->seasons().isEmpty());

        QDir().rmdir(cache);
        QFile file(cache);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "#EXTM3U\n"
            "#EXTINF:-1 group-title=\"Drama\",Night Shift S01 E02\n"
            "http://127.0.0.1:9/series/u/p/102.mkv\n"
            "#EXTINF:-1 group-title=\"Drama\",Night Shift S01 E01\n"
            "http://127.0.0.1:9/series/u/p/101.mkv\n"
            "#EXTINF:-1 group-title=\"Drama\",Other Show S01 E01\n"
            "http://127.0.0.1:9/series/u/p/201.mkv\n");
        file.close();
        test::awaitTask(detail->load());
        QCOMPARE(detail->error(), QString());
        QCOMPARE(detail->seasons(), QList<int>{1});
        QCOMPARE(detail->episodes()->rowCount(), 2);
        QCOMPARE(detail->episodes()->entries().first().episode, 1);
    }

    // Watch progress of the shown episodes.
    void episodeProgress() {
        store({test::makeEpisode("e1", "show", "Show E1", 1, 1),
               test::makeEpisode("e2", "show", "Show E2", 1, 2)});
        test::awaitTask(db().markWatched("e2", std::chrono::minutes(40), std::chrono::minutes(10)));
        auto detail = openSeries(SeriesItem{"show", "Show", {}, {}, "p1"});
        const auto progressOf = [&](int row) {
            return detail->episodes()
                ->data(detail->episodes()->index(row), ChannelPageModel::ProgressRole)
                .toDouble();
        };
        QVERIFY(eventually([&] { return progressOf(1) > 0; }));
        QCOMPARE(progressOf(1), 0.25);
        QVERIFY(progressOf(0) < 0);
    }
};

STELLACAST_TEST_MAIN(TestSeriesScreens)
#include "test_series_screens.moc"
