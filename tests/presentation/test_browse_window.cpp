// The browse screens in a real window, driven by keys only: Live TV (sidebar, channel list,
// preview, second Enter plays) and Movies (poster grid, sort button), with logos served over
// HTTP, missing ones and long names. Screenshots land next to the test binary.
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
#include "core/theme/app_palette.h"
#include "presentation/providers/theme_controller.h"
#include "core/utils/app_identity.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "fixture_http_server.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/browse/content_browser_controller.h"
#include "presentation/screens/browse/entry_actions.h"
#include "presentation/screens/browse/parental_gate.h"
#include "presentation/screens/reorder/reorder_controller.h"
#include "recording_ui_services.h"
#include "scene_search.h"
#include "test_main.h"
#include "test_pictures.h"

// Pulls in the statically linked QML module plugin so that the generated documents' `import
// Stellacast` can resolve ContentBrowserScreen, ReorderScreen and GuideSheet.
Q_IMPORT_QML_PLUGIN(StellacastPlugin)

using namespace stellacast;

// One container and one filled database serve every case; each case builds its own window through
// show or showQml, and cleanup drops that window again.
class TestBrowseWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Serves the logo and poster pictures; its URLs are baked into the catalogue, so its responses
    // must exist before the screens load them.
    test::FixtureHttpServer m_pictures;
    // The recorders stand in for the real UI services and are shared by all cases, so cases clear
    // what they read (pushed) before asserting on it.
    test::RecordingNavigator m_navigator;
    test::RecordingSheets m_sheets;
    test::RecordingNotices m_notices;
    test::RecordingDialogs m_dialogs;
    // Declared after the recorders and the temporary directory, so it is destroyed before them;
    // its preferences file lives in m_dir and it holds pointers to the recorders.
    std::unique_ptr<AppContainer> m_container;
    std::unique_ptr<QQuickView> m_view;

    // 160 live channels in four groups of 40, 4 adult channels and 130 movies, all in playlist p1;
    // the ids of live channels run on across groups, so News holds live-0..live-39 and Sports
    // starts at live-40.
    QList<ChannelItem> catalogue() {
        QList<ChannelItem> items;
        const QStringList liveGroups{"News", "Sports",
                                     "Kids & Family Entertainment Channels From Around The World",
                                     "Music"};
        int n = 0;
        for (const QString& group : liveGroups)
            for (int i = 0; i < 40; ++i, ++n) {
                ChannelItem item;
                item.id = QStringLiteral("live-%1").arg(n);
                item.playlistId = "p1";
                // The fourth channel of each group gets the long name, e.g. live-3 reads "News 4 —
                // The Channel With A Rather Long Name That Never Ends HD".
                item.name = i == 3 ? QStringLiteral("%1 %2 — The Channel With A Rather Long Name "
                                                    "That Never Ends HD")
                                         .arg(group)
                                         .arg(i + 1)
                                   : QStringLiteral("%1 %2").arg(group).arg(i + 1);
                item.streamUrl = "http://127.0.0.1:9/" + item.id;
                item.category = ContentCategory::live;
                item.groupName = group;
                // Rows 2, 5, 8… of each group have no logo, so missing logos show next to served
                // ones.
                if (i % 3 != 2) item.logoUrl = m_pictures.url(QStringLiteral("/logo.png")).toString();
                items.append(item);
            }
        // The adult group's four channels never get a logo and have short names.
        for (int i = 0; i < 4; ++i) {
            ChannelItem item;
            item.id = QStringLiteral("adult-%1").arg(i);
            item.playlistId = "p1";
            item.name = QStringLiteral("Late %1").arg(i + 1);
            item.streamUrl = "http://127.0.0.1:9/" + item.id;
            item.category = ContentCategory::live;
            item.groupName = QStringLiteral("XXX Adult");
            items.append(item);
        }
        // Movies 0..69 fall under Action and 70..129 under Drama; every seventh gets a long title.
        for (int i = 0; i < 130; ++i) {
            ChannelItem item;
            item.id = QStringLiteral("movie-%1").arg(i);
            item.playlistId = "p1";
            item.name = i % 7 == 0 ? QStringLiteral("Movie %1: An Adventure Beyond Every Horizon").arg(i)
                                   : QStringLiteral("Movie %1").arg(i);
            item.streamUrl = "http://127.0.0.1:9/" + item.id;
            item.category = ContentCategory::movie;
            item.groupName = i < 70 ? QStringLiteral("Action") : QStringLiteral("Drama");
            // One movie in four (3, 7, 11…) has no poster; the others cycle through the three
            // served posters, e.g. movie-1 uses poster1.
            if (i % 4 != 3)
                item.logoUrl = m_pictures.url(QStringLiteral("/poster%1.png").arg(i % 3)).toString();
            items.append(item);
        }
        return items;
    }

    // The category goes between the QML quotes as it stands, so it must be a plain word such as
    // live or movie.
    QQuickItem* show(const QString& category, QSize size) {
        return showQml("ContentBrowserScreen { focus: true; category: \"" + category.toUtf8() +
                           "\" }\n",
                       size);
    }

    // Overwrites the same Case.qml each time and replaces the view; the previous view is destroyed
    // only once the new one exists. Returns null when the file can't be written, the QML fails to
    // load, or the window never becomes active; callers check this with QVERIFY.
    QQuickItem* showQml(const QByteArray& qml, QSize size) {
        const QString path = m_dir.filePath(QStringLiteral("Case.qml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return nullptr;
        file.write("import QtQuick\nimport Stellacast\n" + qml);
        file.close();
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // The root item follows the window, so each data row lays the screen out at its own size.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(size);
        m_view->setColor(Qt::black);
        m_view->setSource(QUrl::fromLocalFile(path));
        if (m_view->status() != QQuickView::Ready) {
            // The QML errors are printed before giving up, so the failure shows their cause.
            for (const auto& error : m_view->errors()) qWarning() << error;
            return nullptr;
        }
        m_view->show();
        m_view->requestActivate();
        // Key clicks reach the focused item only in the active window, so a window that never
        // activates fails the case here.
        if (!QTest::qWaitForWindowActive(m_view.get())) return nullptr;
        return m_view->rootObject();
    }

    // Looks up the controller among the root's children; m_view must already hold a loaded screen,
    // and the result is null for screens without one.
    ContentBrowserController* browser() {
        return m_view->rootObject()->findChild<ContentBrowserController*>();
    }

    // Each press is followed by 30 ms of event loop so moves and animations are handled between
    // presses; 70 presses take about two seconds.
    void key(Qt::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(m_view.get(), k);
            QTest::qWait(30);
        }
    }

    // The data tag in the name keeps the rows of one case from overwriting each other's pictures.
    void shot(const QString& name) {
        QTest::qWait(400);  // pictures and animations settle
        m_view->grabWindow().save(QStringLiteral(STELLACAST_SCREENSHOT_DIR "/") + name + ".png");
    }

private slots:
    // The responses come first because catalogue() reads their URLs; the database is then filled
    // once for every case.
    void initTestCase() {
        m_pictures.setResponse("/logo.png", {200, test::picture(QColor("#3366aa"), {88, 88})});
        m_pictures.setResponse("/poster0.png", {200, test::picture(QColor("#884422"), {300, 450})});
        m_pictures.setResponse("/poster1.png", {200, test::picture(QColor("#226644"), {300, 450})});
        m_pictures.setResponse("/poster2.png", {200, test::picture(QColor("#553377"), {300, 450})});
        // Secrets stay in memory and preferences go to a file in the temporary directory.
        m_container = std::make_unique<AppContainer>(AppContainer::Dependencies{
            [] { return std::make_unique<test::InMemorySecureStore>(); },
            [this] { return std::make_unique<AppPreferencesService>(m_dir.filePath("p.ini")); },
            nullptr});
        m_container->setUiServices(&m_navigator, &m_notices, &m_dialogs, &m_sheets);
        // The PIN question is always answered yes, so the adult group opens without a dialog.
        m_container->service<ParentalGate>().setAsker([]() -> QCoro::Task<bool> { co_return true; });
        AppContainer::setQmlInstance(m_container.get());
        // Awaited, so every channel is stored before any screen opens.
        test::awaitTask(m_container->service<LocalDatabaseService>().insertChannelsChunk(catalogue(), 0));
    }
    void cleanupTestCase() {
        m_view.reset();
    }
    // Each case closes its window, so the next one starts without a view.
    void cleanup() { m_view.reset(); }

    // Includes a compact size below 1280x720 to check the layout there too.
    void liveTvByKeys_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("compact") << QSize(860, 600);
    }
    void liveTvByKeys() {
        QFETCH(QSize, size);
        // The recorder is shared across rows, so earlier plays and pushes are dropped first.
        m_navigator.pushed.clear();
        auto& prefs = m_container->service<AppPreferencesService>();
        // Every row restarts from All with live-0 selected, although the previous row left live-3
        // selected.
        prefs.setLastSelectedGroup("live", "all");
        prefs.setLastSelectedChannelId("live", "live-0");
        QVERIFY(show("live", size));
        ContentBrowserController* b = browser();
        QVERIFY(b);
        QTRY_VERIFY(b->groupsLoaded());
        QTRY_COMPARE(b->selectedEntryId(), QStringLiteral("live-0"));
        // The data tag keeps each size's screenshots apart.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        shot("browse_live_" + tag);

        // Sidebar: down twice from "All" to the first real group, Enter selects it.
        key(Qt::Key_Down, 2);
        key(Qt::Key_Return);
        QTRY_COMPARE(b->selectedKey(), QStringLiteral("News"));
        // Right into the list, down three rows, Enter selects, Enter again plays.
        key(Qt::Key_Right);
        key(Qt::Key_Down, 3);
        key(Qt::Key_Return);
        // The fourth row of News is live-3, the long-named channel that has a logo (3 % 3 is 0).
        QTRY_COMPARE(b->selectedEntryId(), QStringLiteral("live-3"));
        shot("browse_live_selected_" + tag);
        // The first Enter only selects; nothing may have played yet.
        QVERIFY(m_navigator.playedIds().isEmpty());
        key(Qt::Key_Return);
        // Enter on the row that is already selected plays it.
        QTRY_COMPARE(m_navigator.playedIds(), QStringList{"live-3"});
        // Down through the whole group and beyond the first page of "All".
        key(Qt::Key_Left);
        // Two Ups undo the two Downs that led from All to News.
        key(Qt::Key_Up, 2);
        key(Qt::Key_Return);
        QTRY_COMPARE(b->selectedKey(), QStringLiteral("all"));
        key(Qt::Key_Right);
        // The first page holds 60 rows; 70 Downs go past it, so the list must read further pages
        // and reach at least 120 rows.
        QTRY_VERIFY(b->entries()->rowCount() >= 60);
        key(Qt::Key_Down, 70);
        QTRY_VERIFY(b->entries()->rowCount() >= 120);
        shot("browse_live_scrolled_" + tag);
    }

    // An adult group restores no selection: the keys still land on a visible row once the PIN
    // has opened it, and Enter there chooses that row.
    void adultGroupByKeys() {
        auto& prefs = m_container->service<AppPreferencesService>();
        prefs.setLastSelectedGroup("live", "all");
        prefs.setLastSelectedChannelId("live", "live-0");
        QVERIFY(show("live", {1280, 720}));
        ContentBrowserController* b = browser();
        QTRY_VERIFY(b->groupsLoaded());
        QTRY_COMPARE(b->selectedEntryId(), QStringLiteral("live-0"));
        // The list is left further down than the adult group is long.
        key(Qt::Key_Right);
        // Ten rows into All against the adult group's four rows, so the list's position would lie
        // outside the new group.
        key(Qt::Key_Down, 10);
        key(Qt::Key_Left);
        // Both positions come from the sidebar model, so the number of Downs equals their
        // difference; the check needs the adult row below All.
        const int adultRow = b->groups()->rowIndexOf(QStringLiteral("XXX Adult"));
        const int allRow = b->groups()->rowIndexOf(QStringLiteral("all"));
        QVERIFY(adultRow > allRow && allRow >= 0);
        key(Qt::Key_Down, adultRow - allRow);
        key(Qt::Key_Return);
        QTRY_COMPARE(b->selectedKey(), QStringLiteral("XXX Adult"));
        // The four Late channels of the catalogue.
        QTRY_COMPARE(b->entries()->rowCount(), 4);
        key(Qt::Key_Right);
        QQuickItem* list = nullptr;
        // The visible list view whose model is the controller's entries; the last match wins.
        for (QQuickItem* item : m_view->rootObject()->findChildren<QQuickItem*>())
            if (item->inherits("QQuickListView") && item->isVisible() &&
                item->property("model").value<QObject*>() == b->entries())
                list = item;
        QVERIFY(list);
        // The list must move back to its first row, inside the four-row group.
        QTRY_COMPARE(list->property("currentIndex").toInt(), 0);
        auto* current = list->property("currentItem").value<QQuickItem*>();
        QVERIFY(current);
        // The delegate on that row carries the focus mark.
        QTRY_VERIFY(current->property("focused").toBool());
        shot("browse_adult_focused_1280x720");
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        // Down then Enter chooses the second row, adult-1.
        QTRY_COMPARE(b->selectedEntryId(), QStringLiteral("adult-1"));
    }

    void moviesByKeys_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void moviesByKeys() {
        QFETCH(QSize, size);
        m_navigator.pushed.clear();
        QVERIFY(show("movie", size));
        ContentBrowserController* b = browser();
        QTRY_VERIFY(b->groupsLoaded());
        // The first page of the 130 movies.
        QTRY_COMPARE(b->entries()->rowCount(), 60);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        shot("browse_movies_" + tag);
        // Right into the grid, right once more, Enter opens the movie's detail page.
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        // Cleared right before Enter so only the detail page's push is counted.
        m_navigator.pushed.clear();
        key(Qt::Key_Return);
        QTRY_COMPARE(m_navigator.pushed.size(), 1);
        QCOMPARE(m_navigator.pushed.first().screen(), Screen::ContentDetail);
        QCOMPARE(m_navigator.pushed.first().arguments().value("entry").toMap().value("id"),
                 QVariant("movie-1"));
        // Down far enough to read the next pages.
        key(Qt::Key_Down, 25);
        QTRY_COMPARE(b->entries()->rowCount(), 130);
        // Down stops at the last row (of 130 movies), on its second tile, which shows its frame.
        QQuickItem* grid = nullptr;
        // The grid is recognised by its currentEntry property; the last visible match wins.
        for (QQuickItem* item : m_view->rootObject()->findChildren<QQuickItem*>())
            if (item->property("currentEntry").isValid() && item->isVisible()) grid = item;
        QVERIFY(grid);
        // With 7 columns, 129 / 7 = 18, so the last row is 18 and the focused tile is 18 * 7 + 1 =
        // 127, the second tile of the row starting at 126.
        const int lastRow = 129 / grid->property("columns").toInt();
        QCOMPARE(grid->property("currentEntry").toInt(), lastRow * grid->property("columns").toInt() + 1);
        QCOMPARE(grid->property("currentIndex").toInt(), lastRow);
        auto* current = grid->property("currentItem").value<QQuickItem*>();
        QVERIFY(current);
        QQuickItem* frame = nullptr;
        // The focused frame must sit on the tile whose entry is the grid's current one.
        for (auto* item : test::findInScene<QQuickItem>(current))
            if (item->objectName() == "TvFocusHighlight" && item->property("focused").toBool()) frame = item;
        QVERIFY(frame);
        QCOMPARE(frame->parentItem()->property("entry").toInt(), grid->property("currentEntry").toInt());
        // From the last column of the row above, Down reaches the shorter last row's last tile.
        const int columns = grid->property("columns").toInt();
        // Up lands on column 1 of the row above, and columns - 2 Rights reach its last column:
        // with 7 columns that is 17 * 7 + 6 = 125.
        key(Qt::Key_Up);
        key(Qt::Key_Right, columns - 2);
        QCOMPARE(grid->property("currentEntry").toInt(), lastRow * columns - 1);
        key(Qt::Key_Down);
        // From 125, Down aims at 19 * 7 - 1 = 132, which is past the end, so it stops on the last
        // movie, 129.
        QCOMPARE(grid->property("currentEntry").toInt(), std::min(129, (lastRow + 1) * columns - 1));
        shot("browse_movies_scrolled_" + tag);
        // Search: up to the sort button, up to the search field, type, Enter.
        key(Qt::Key_Left);
        QTest::keyClick(m_view.get(), Qt::Key_Up);
        m_view->rootObject()->findChild<ContentBrowserController*>()->setSearchText("Movie 1");
        b->applySearchNow();
        // Only the start of the search pane is checked, not its rows.
        QTRY_VERIFY(b->paneEntries()->isStarted());
        shot("browse_movies_search_" + tag);
    }

    // The reorder screen with the keys alone: tick two rows, up to "Move to top", Enter.
    void reorderByKeys() {
        // Four rows with the long label third; the ids differ from the labels where needed (Kids).
        QQuickItem* root = showQml(R"(
ReorderScreen {
    focus: true
    title: "Reorder Categories"
    entries: [{"id": "News", "label": "News", "subtitle": "40 Live"},
              {"id": "Sports", "label": "Sports", "subtitle": "40 Live"},
              {"id": "Kids", "label": "Kids & Family Entertainment Channels From Around The World",
               "subtitle": "40 Live"},
              {"id": "Music", "label": "Music", "subtitle": "40 Live"}]
}
)",
                                   {1280, 720});
        QVERIFY(root);
        auto* order = root->findChild<ReorderController*>();
        QVERIFY(order);
        // Two Downs from the first row tick Kids, one more Down ticks Music.
        key(Qt::Key_Down, 2);
        key(Qt::Key_Return);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_COMPARE(order->selectedCount(), 2);
        shot("reorder_ticked_1280x720");
        // Four Ups from the fourth row carry the focus past the first row onto the button.
        key(Qt::Key_Up, 4);
        key(Qt::Key_Return);
        // The ticked rows move to the top in their list order, Kids before Music, and the changed
        // order can be saved.
        QTRY_COMPARE(order->items().first().id, QStringLiteral("Kids"));
        QCOMPARE(order->items()[1].id, QStringLiteral("Music"));
        QVERIFY(order->canSave());
        shot("reorder_moved_1280x720");
    }

    // The panes, the guide sheet and the reorder screen in two palettes at every size, for the
    // screenshots; nothing may warn while they draw (binding loops, unknown names).
    void panesInPalettes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("palette");
        // Six rows: three sizes for each palette, tagged like "1280x720 red".
        for (const char* palette : {"red", "green"}) {
            QTest::addRow("1280x720 %s", palette) << QSize(1280, 720) << palette;
            QTest::addRow("1920x1080 %s", palette) << QSize(1920, 1080) << palette;
            QTest::addRow("compact %s", palette) << QSize(860, 600) << palette;
        }
    }
    void panesInPalettes() {
        QFETCH(QSize, size);
        QFETCH(QString, palette);
        // Any warning matching one of these patterns fails the row.
        QTest::failOnWarning(QRegularExpression("Binding loop|TypeError|ReferenceError|Unable to assign"));
        m_container->themeController()->setPalette(AppPalette::fromChoiceId(palette));
        // live-3 is marked a favorite, so the favorites pane shows one row.
        test::awaitTask(m_container->service<LocalDatabaseService>().setFavorite("live-3", true));
        m_container->service<AppPreferencesService>().setLastSelectedGroup("live", "all");
        m_container->service<AppPreferencesService>().setLastSelectedChannelId("live", "live-0");
        // Underscores replace the spaces in the tag so it can serve in file names.
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');

        // Live TV: "Recently Viewed", "Favorites", then a search.
        QVERIFY(show("live", size));
        ContentBrowserController* b = browser();
        QTRY_VERIFY(b->groupsLoaded());
        QTRY_VERIFY(!b->selectedEntryId().isEmpty());
        shot("look_live_" + tag);
        // The groups are chosen on the controller directly, without keys.
        b->chooseGroup(QStringLiteral("recent"));
        QTRY_COMPARE(b->selectedKey(), QStringLiteral("recent"));
        QTRY_VERIFY(b->paneEntries()->isStarted());
        shot("look_live_recent_" + tag);
        b->chooseGroup(QStringLiteral("favorites"));
        QTRY_COMPARE(b->selectedKey(), QStringLiteral("favorites"));
        QTRY_COMPARE(b->paneEntries()->rowCount(), 1);
        shot("look_live_favorites_" + tag);
        // Every channel of the third live group carries the group's name in its own, so "Kids"
        // finds at least 40 rows.
        b->setSearchText(QStringLiteral("Kids"));
        b->applySearchNow();
        QTRY_VERIFY(b->paneEntries()->rowCount() > 0);
        shot("look_live_search_" + tag);

        QVERIFY(show("movie", size));
        QTRY_VERIFY(browser()->groupsLoaded());
        QTRY_VERIFY(browser()->entries()->rowCount() > 0);
        shot("look_movies_" + tag);

        // The sheet is anchored to the bottom of a plain item and given a hand-built channel
        // matching the catalogue's live-1.
        QVERIFY(showQml("Item { GuideSheet { width: parent.width; anchors.bottom: parent.bottom; "
                        "channel: ({id: \"live-1\", name: \"News 2\", category: \"live\"}) } }\n",
                        size));
        shot("look_guide_sheet_" + tag);
        // Down and Return tick the second row, so the screenshot shows a ticked row; nothing else
        // is checked.
        QVERIFY(showQml(R"(
ReorderScreen {
    focus: true
    title: "Reorder Categories"
    entries: [{"id": "News", "label": "News", "subtitle": "40 Live"},
              {"id": "Kids", "label": "Kids & Family Entertainment Channels From Around The World",
               "subtitle": "40 Live"},
              {"id": "Music", "label": "Music", "subtitle": "40 Live"}]
}
)",
                        size));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        shot("look_reorder_" + tag);
        // The palette and the group are put back so anything run later starts from red and All.
        m_container->themeController()->setPalette(AppPalette::red());
        m_container->service<AppPreferencesService>().setLastSelectedGroup("live", "all");
    }
};

STELLACAST_TEST_MAIN(TestBrowseWindow)
#include "test_browse_window.moc"
