// The series screens in a real window, driven by keys only: from the home screen's "Series"
// button to a series' detail page, its seasons and a started episode, and back, with the focus
// where it was. Rich Xtream Codes details, an M3U series without any, long titles and missing
// posters, at 1280x720 and 1920x1080. Screenshots land next to the test binary.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

#include "await_task.h"
#include "channel_store_fixture.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "fixture_http_server.h"
#include "fixture_xtream_server.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/screens/browse/entry_actions.h"
#include "presentation/screens/detail/content_detail_controller.h"
#include "presentation/screens/series/series_browser_controller.h"
#include "presentation/screens/series/series_detail_controller.h"
#include "presentation/services/app_navigator.h"
#include "test_main.h"
#include "test_pictures.h"
#include "xtream_test_support.h"

// Links in the statically built Stellacast QML module, so the `import Stellacast` in the root
// document can resolve AppNavigator, AppNotices and the other types it uses.
Q_IMPORT_QML_PLUGIN(StellacastPlugin)

using namespace stellacast;

namespace {

// The stack of screens the app root draws, with its UI services, over the home shell.
constexpr const char* kRoot = R"(
import QtQuick
import QtQuick.Controls
import Stellacast
Item {
    AppNavigator {
        id: navigator
        objectName: "navigator"
        onPushRequested: (view, properties) => stack.push(view, properties)
        onPopRequested: stack.pop()
        onRootReplaced: (view, properties) => stack.replace(null, view, properties)
    }
    AppNotices { id: notices }
    AppDialogs { id: dialogs }
    AppSheets { id: sheets }
    Component.onCompleted: AppContainer.setUiServices(navigator, notices, dialogs, sheets)
    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        focus: true
        onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()
        Keys.onEscapePressed: event => event.accepted = AppContainer.back()
    }
    NoticeBar {
        notices: notices
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }
}
)";

}  // namespace

// The servers and the container are built once in initTestCase and shared by both data rows. The
// view is rebuilt for each row by showRoot and dropped in cleanup, so every row starts from a
// fresh window over the same database and the same fixture servers.
class TestSeriesWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Serves the three posters, the backdrop and the episode still whose URLs catalogue and
    // seriesInfo embed.
    test::FixtureHttpServer m_pictures;
    // Answers get_series_info with the JSON from seriesInfo; its host also builds the "xt"
    // playlist.
    test::FixtureXtreamServer m_xtream;
    std::unique_ptr<AppContainer> m_container;
    std::unique_ptr<QQuickView> m_view;
    // Filled by the depthChanged handler each time the Player screen is on top, so its size counts
    // episode starts and its second values are checked against a season's episode count.
    QList<std::pair<QString, int>> m_played;  // episode id, size of its switching list

    // Returned as a string because it goes both into ChannelItem::logoUrl and, through
    // QString::arg, into the series JSON.
    QString pictureUrl(const QString& path) { return m_pictures.url(path).toString(); }

    // Builds 33 rows: 30 Xtream series placeholders and 3 M3U episodes. It is called again for
    // each data row, and with the same picture server it yields identical rows, so reseeding the
    // database really resets it.
    QList<ChannelItem> catalogue() {
        QList<ChannelItem> items;
        // Xtream series: placeholder rows as the account's series list stores them.
        const QStringList groups{"Crime Drama", "Documentaries From Every Corner Of The World",
                                 "Kids"};
        // Worked rows: 0 is Harbour Watch in Crime Drama with poster0; 1 gets the long title,
        // seriesId "91" and Documentaries; 3 has no logo because 3 % 4 == 3, and goes to Crime
        // Drama because 3 % 3 == 0. Long titles fall on 1, 6, 11 and every fifth index after;
        // missing posters on 3, 7, 11 and so on.
        for (int i = 0; i < 30; ++i) {
            ChannelItem row;
            row.id = QStringLiteral("xt_series_%1").arg(i);
            row.playlistId = "xt";
            // Only row 0 gets "77". The others get "9" followed by the index, e.g. row 12 becomes
            // "912".
            row.seriesId = i == 0 ? QStringLiteral("77") : QStringLiteral("9%1").arg(i);
            row.name = i == 0       ? QStringLiteral("Harbour Watch")
                       : i % 5 == 1 ? QStringLiteral(
                                          "The Extraordinarily Long Chronicles Of Series "
                                          "Number %1 And Its Many Sequels")
                                          .arg(i)
                                    : QStringLiteral("Series %1").arg(i);
            row.seriesTitle = row.name;
            row.category = ContentCategory::series;
            row.groupName = groups[i % 3];
            // The group's order follows its position in groups, so the three categories always
            // sort the same way.
            row.groupOrder = i % 3;
            row.sortHint = i;
            // Posters cycle through poster0, poster1 and poster2 by index, except on every fourth
            // row, which covers the missing-poster case.
            if (i % 4 != 3) row.logoUrl = pictureUrl(QStringLiteral("/poster%1.png").arg(i % 3));
            items.append(row);
        }
        // An M3U series with stored episodes, no pictures and no details.
        for (int e = 1; e <= 3; ++e) {
            // The %1 fills in the episode number, so the second episode's title reads "Night Shift
            // S01 E02 — …".
            ChannelItem episode = test::makeEpisode(
                QStringLiteral("m3u_ep%1").arg(e), QStringLiteral("Night Shift"),
                QStringLiteral("Night Shift S01 E0%1 — A Title Long Enough To Wrap Onto A Second "
                               "Line Of The Tile")
                    .arg(e),
                1, e, QStringLiteral("Crime Drama"));
            // Set after makeEpisode so the episode belongs to the M3U playlist inserted in
            // initTestCase.
            episode.playlistId = "m1";
            episode.seriesTitle = QStringLiteral("Night Shift");
            items.append(episode);
        }
        return items;
    }

    // The "seasons" array is empty while "episodes" has the keys 1 and 2, matching the {1, 2}
    // later expected from SeriesDetailController. Season 1 holds 4001 and 4002, season 2 holds
    // 4003. Episode 4002 has an empty info object, so it has no still, plus a long title; the
    // still URL fills both %3 slots.
    QByteArray seriesInfo() {
        const QString json = QStringLiteral(R"({"seasons":[],
"info":{"name":"Harbour Watch","cover":"%1","plot":"Detectives by the sea. A quiet harbour town hides more than its fishing boats: every tide brings a new case, and the small team at the watch house has to solve it before the ferry leaves.","cast":"Ann Lee, Bo Chen, Cy Dunn, Dee Evans, Eli Fox","genre":"Crime / Drama","releaseDate":"2021-03-05","rating_5based":"4.1","backdrop_path":["%2"],"youtube_trailer":"dQw4w9WgXcQ","episode_run_time":"45"},
"episodes":{"1":[{"id":"4001","episode_num":1,"title":"Harbour Watch - S01E01 - Pilot","container_extension":"mkv","info":{"movie_image":"%3"},"season":1},{"id":"4002","episode_num":2,"title":"Harbour Watch - S01E02 - The Lighthouse Keeper Who Knew Too Much About Everyone In Town","container_extension":"mp4","info":{},"season":1}],
"2":[{"id":"4003","episode_num":1,"title":"Harbour Watch - S02E01","container_extension":"mkv","info":{"movie_image":"%3"},"season":2}]}})")
                                 .arg(pictureUrl("/poster0.png"), pictureUrl("/backdrop.png"),
                                      pictureUrl("/still.png"));
        return json.toUtf8();
    }

    // Writes kRoot to the temporary directory and loads it from there. It returns false if the
    // file can't be written, if the QML fails to load (errors are logged), or if the window never
    // becomes active. Key clicks need that active window.
    bool showRoot(QSize size) {
        const QString path = m_dir.filePath(QStringLiteral("Root.qml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(kRoot);
        file.close();
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // The root Item follows the window, so each data row's size reaches the screens.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(size);
        m_view->setColor(Qt::black);
        m_view->setSource(QUrl::fromLocalFile(path));
        if (m_view->status() != QQuickView::Ready) {
            for (const auto& error : m_view->errors()) qWarning() << error;
            return false;
        }
        // Runs after setSource, when Component.onCompleted has already handed the navigator to
        // AppContainer. The rootReplaced signal clears the StackView and puts Home on it.
        navigator()->replaceRoot(Route::home());
        m_view->show();
        m_view->requestActivate();
        return QTest::qWaitForWindowActive(m_view.get());
    }

    // Looked up through the objectName set in kRoot. It is only usable after showRoot has loaded
    // the root.
    AppNavigator* navigator() {
        return m_view->rootObject()->findChild<AppNavigator*>(QStringLiteral("navigator"));
    }
    // Relies on each controller being a QObject child of its screen item. It returns the first
    // controller whose screen is visible, or nullptr if none is, for example when the type's
    // screen is not on the stack.
    template <typename T>
    T* current() {
        // The screen on top holds the controller; hidden screens below hold theirs too.
        const QList<T*> all = m_view->rootObject()->findChildren<T*>();
        for (T* controller : all)
            if (auto* screen = qobject_cast<QQuickItem*>(controller->parent());
                screen && screen->isVisible())
                return controller;
        return nullptr;
    }

    // The 40 ms pause lets each key's focus move and scrolling take effect before the next key
    // arrives.
    void key(Qt::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(m_view.get(), k);
            QTest::qWait(40);
        }
    }
    // The data tag is part of the name, so the two sizes keep separate screenshots in the
    // build-defined directory.
    void shot(const QString& name) {
        auto* stack = m_view->rootObject()->findChild<QQuickItem*>(QStringLiteral("stack"));
        QTRY_VERIFY(stack && !stack->property("busy").toBool());  // no transition running
        QTest::qWait(600);  // pictures settle
        m_view->grabWindow().save(QStringLiteral(STELLACAST_SCREENSHOT_DIR "/") + name + ".png");
    }
    // The home tile holding the focus, by its object name.
    QString focusedHomeTile() {
        // Walks up from the focused item to the first ancestor named "home_…". An empty string
        // means there is no focus or the focus is outside a home tile.
        for (QQuickItem* item = m_view->activeFocusItem(); item; item = item->parentItem())
            if (item->objectName().startsWith(QLatin1String("home_"))) return item->objectName();
        return {};
    }

private slots:
    // Fixture responses are registered first, then the container is built with an in-memory secure
    // store and a preferences file inside the temporary directory. The playlists are stored before
    // their rows. Waiting for firstListLoaded means the playlists notifier already knows both
    // lists when Home is first shown.
    void initTestCase() {
        m_pictures.setResponse("/poster0.png", {200, test::picture(QColor("#884422"), {300, 450})});
        m_pictures.setResponse("/poster1.png", {200, test::picture(QColor("#226644"), {300, 450})});
        m_pictures.setResponse("/poster2.png", {200, test::picture(QColor("#553377"), {300, 450})});
        m_pictures.setResponse("/backdrop.png",
                               {200, test::picture(QColor("#1d3f5e"), {1280, 720})});
        m_pictures.setResponse("/still.png", {200, test::picture(QColor("#445566"), {320, 180})});
        m_xtream.setJson("get_series_info", seriesInfo());
        m_container = std::make_unique<AppContainer>(AppContainer::Dependencies{
            [] { return std::make_unique<test::InMemorySecureStore>(); },
            [this] { return std::make_unique<AppPreferencesService>(m_dir.filePath("p.ini")); },
            nullptr});
        // Registered before any view exists, so the AppContainer used by the root QML resolves to
        // this instance.
        AppContainer::setQmlInstance(m_container.get());
        auto& db = m_container->service<LocalDatabaseService>();
        Playlist xtream = test::xtreamPlaylist(m_xtream.host(), "xt");
        xtream.lastRefreshedAt = Timestamp::now();
        Playlist m3u;
        m3u.id = "m1";
        m3u.name = "List";
        m3u.m3uUrl = "http://127.0.0.1:9/list.m3u";
        m3u.createdAt = Timestamp::now();
        m3u.lastRefreshedAt = Timestamp::now();
        test::awaitTask(db.upsertPlaylist(xtream));
        test::awaitTask(db.upsertPlaylist(m3u));
        test::awaitTask(db.insertChannelsChunk(catalogue(), 0));
        test::awaitTask(m_container->playlists()->firstListLoaded());
    }
    void cleanupTestCase() { m_view.reset(); }
    // Destroying the view after each row also destroys its navigator, which drops that row's
    // depthChanged connection.
    void cleanup() { m_view.reset(); }

    // Two window sizes; each row's tag ("1280x720" or "1920x1080") ends up in the screenshot
    // names.
    void homeToEpisodeAndBack_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void homeToEpisodeAndBack() {
        QFETCH(QSize, size);
        // Each size starts from the stored catalogue (opening a series stores its episodes).
        QList<ChannelItem> xtreamRows, m3uRows;
        // Splits the rows by playlist: 30 rows for "xt", 3 for "m1".
        for (const ChannelItem& item : catalogue())
            (item.playlistId == "xt" ? xtreamRows : m3uRows).append(item);
        auto& db = m_container->service<LocalDatabaseService>();
        test::awaitTask(db.replaceChannelsForPlaylist("xt", xtreamRows));
        test::awaitTask(db.replaceChannelsForPlaylist("m1", m3uRows));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Cleared so the size checks on m_played count only this row's episode starts.
        m_played.clear();
        QVERIFY(showRoot(size));
        AppNavigator* nav = navigator();
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("Home"));
        // Records on every depth change that leaves the Player on top. The entry's id and the
        // length of the entries list both come from the route's arguments.
        connect(nav, &AppNavigator::depthChanged, this, [this, nav] {
            const Route& route = nav->current();
            if (route.screen() != Screen::Player) return;
            m_played.append({route.arguments().value("entry").toMap().value("id").toString(),
                             int(route.arguments().value("entries").toList().size())});
        });

        // Home: right until the "Series" tile holds the focus, Enter.
        QTRY_VERIFY(!focusedHomeTile().isEmpty());
        // Presses Right at most 8 times and stops as soon as the Series tile has the focus. On
        // failure the message names the class of whatever holds the focus instead.
        for (int i = 0; i < 8 && focusedHomeTile() != QStringLiteral("home_series"); ++i)
            key(Qt::Key_Right);
        QVERIFY2(focusedHomeTile() == QStringLiteral("home_series"),
                 m_view->activeFocusItem() ? m_view->activeFocusItem()->metaObject()->className()
                                           : "no focus");
        key(Qt::Key_Return);
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("Series"));
        SeriesBrowserController* browser = current<SeriesBrowserController>();
        QVERIFY(browser);
        // Waiting for groups, rows and the total count makes the screenshot show a loaded browser.
        QTRY_VERIFY(browser->groupsLoaded());
        QTRY_VERIFY(browser->entries()->rowCount() > 0);
        QTRY_VERIFY(browser->totalCount().has_value());
        shot("series_browser_" + tag);

        // Sidebar down to the long category, Enter; then back up to "All".
        key(Qt::Key_Down, 3);
        key(Qt::Key_Return);
        QTRY_COMPARE(browser->selectedKey(),
                     QStringLiteral("Documentaries From Every Corner Of The World"));
        QTRY_VERIFY(browser->entries()->isStarted());
        shot("series_browser_category_" + tag);
        key(Qt::Key_Up, 3);
        key(Qt::Key_Return);
        QTRY_COMPARE(browser->selectedKey(), QStringLiteral("all"));
        QTRY_VERIFY(browser->entries()->rowCount() > 0);

        // Into the grid: the first card is the Xtream series; Enter opens its detail page.
        key(Qt::Key_Right);
        key(Qt::Key_Return);
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("ContentDetail"));
        ContentDetailController* detail = current<ContentDetailController>();
        QVERIFY(detail);
        QTRY_VERIFY(!detail->isLoading());
        // This value comes only from the fixture's series info, so it shows the details were
        // fetched for the Xtream series.
        QCOMPARE(detail->genre(), QStringLiteral("Crime / Drama"));
        shot("series_content_detail_" + tag);

        // "View Seasons": the episodes are fetched once and the first one holds the focus.
        key(Qt::Key_Return);
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("SeriesDetail"));
        SeriesDetailController* seasons = current<SeriesDetailController>();
        QVERIFY(seasons);
        QTRY_VERIFY(!seasons->isLoading());
        QCOMPARE(seasons->seasons(), (QList<int>{1, 2}));
        shot("series_detail_" + tag);
        // The episode the Player gets is handed its season's entries as a switching list; season 1
        // has two episodes, hence 2.
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_COMPARE(m_played.size(), 1);
        QCOMPARE(m_played.first().second, 2);  // the season's two episodes
        shot("series_episode_player_" + tag);
        // Escape reaches the StackView's handler, which calls AppContainer.back() to leave the
        // player.
        key(Qt::Key_Escape);
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("SeriesDetail"));
        // Season 2 through the season column.
        key(Qt::Key_Left);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_COMPARE(seasons->selectedSeason(), 2);
        shot("series_detail_season2_" + tag);

        // Back twice: the grid again, focus on the same card.
        key(Qt::Key_Escape);
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("ContentDetail"));
        key(Qt::Key_Escape);
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("Series"));
        QTRY_VERIFY(m_view->activeFocusItem());
        // Return alone reopens Harbour Watch, which proves the focus came back to the same grid
        // card.
        key(Qt::Key_Return);
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("ContentDetail"));
        QTRY_COMPARE(current<ContentDetailController>()->title(), QStringLiteral("Harbour Watch"));
        key(Qt::Key_Escape);
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("Series"));

        // The M3U series: a search by keys, its detail page without details, its episodes.
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        QTRY_VERIFY(m_view->activeFocusItem() &&
                    m_view->activeFocusItem()->inherits("QQuickTextField"));
        // Typed without key()'s pause, one character at a time.
        for (const char c : QByteArray("night")) QTest::keyClick(m_view.get(), c);
        QTRY_COMPARE(browser->searchQuery(), QStringLiteral("night"));
        // Only "Night Shift" contains "night", and its three episode rows count as one row here.
        QTRY_COMPARE(browser->entries()->rowCount(), 1);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("ContentDetail"));
        detail = current<ContentDetailController>();
        QTRY_VERIFY(!detail->isLoading());
        // The M3U series has no details, so the page shows this fallback plot.
        QCOMPARE(detail->plot(), QStringLiteral("No description available."));
        shot("series_content_detail_m3u_" + tag);
        key(Qt::Key_Return);
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("SeriesDetail"));
        QTRY_VERIFY(!current<SeriesDetailController>()->isLoading());
        shot("series_detail_m3u_" + tag);
        // Return here starts the first episode directly, and its id is checked below.
        key(Qt::Key_Return);
        QTRY_COMPARE(m_played.size(), 2);
        QCOMPARE(m_played.last().first, QStringLiteral("m3u_ep1"));
        key(Qt::Key_Escape);
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("SeriesDetail"));
        // Three Escapes: SeriesDetail to ContentDetail, then Series, then Home.
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        QTRY_COMPARE(nav->currentScreen(), QStringLiteral("Home"));
    }
};

STELLACAST_TEST_MAIN(TestSeriesWindow)
#include "test_series_window.moc"
