// The home screen in its three layouts and the settings screen with its sheets, in real
// windows driven by keys only. Screenshots of every layout and of the settings screen and its
// sheets, at 1280x720, 1920x1080 and 1280x479 in the four palettes, land next to the binary.
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

#include "core/theme/app_palette.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "home_test_scope.h"
#include "presentation/providers/home_layout_controller.h"
#include "presentation/providers/theme_controller.h"
#include "presentation/screens/home/main_menu_controller.h"
#include "presentation/services/app_sheets.h"
#include "scene_search.h"
#include "test_main.h"

// Registers the statically linked QML module, so that "import Stellacast" in the generated root
// file resolves.
Q_IMPORT_QML_PLUGIN(StellacastPlugin)

using namespace stellacast;
using test::awaitTask;

namespace {

// The three window sizes every screenshot loop runs through; the last one is also the size
// railByKeys uses.
const QList<QSize> kSizes{{1280, 720}, {1920, 1080}, {1280, 479}};

// Gives the size as it appears in screenshot names, e.g. {1920, 1080} becomes "1920x1080".
QString sizeTag(QSize size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

}  // namespace

class TestHomeWindow : public QObject {
    Q_OBJECT

    test::HomeTestScope m_scope;
    // Recreated by every show(), so a test only ever drives the window it opened last.
    std::unique_ptr<QQuickView> m_view;
    // Section names emitted by MainMenuController::openSection, in emission order; cleared in
    // init.
    QStringList m_sections;

    // A root like the app's: the screen, and the sheets drawn above it by the real AppSheets.
    bool show(const QByteArray& screen, QSize size) {
        // The old window is destroyed before Root.qml is overwritten and loaded again into a new
        // view.
        m_view.reset();
        const QString path = m_scope.dir.filePath(QStringLiteral("Root.qml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        // The screen type is spliced in by name, e.g. "MainMenuScreen". Its FocusScope has focus
        // only while sheets.count is 0, so keys reach the screen only when no sheet is open.
        // Escape counts as handled only if AppContainer.back() returns true. SheetHost comes last,
        // so it is drawn above the screen.
        file.write(
            "import QtQuick\nimport Stellacast\nItem {\n"
            "  AppSheets { id: sheets; objectName: \"sheets\" }\n"
            "  Rectangle { anchors.fill: parent; color: AppContainer.colors.background }\n"
            "  FocusScope { anchors.fill: parent; focus: sheets.count === 0\n"
            "    Keys.onEscapePressed: event => event.accepted = AppContainer.back()\n"
            "    " +
            screen +
            " { anchors.fill: parent; focus: true } }\n"
            "  SheetHost { sheets: sheets; anchors.fill: parent }\n"
            "}\n");
        file.close();
        m_view = std::make_unique<QQuickView>();
        // Lets the engine find the module's resources under qrc:/.
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // The root item follows the window size, so each screenshot is taken at the size
        // requested.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(size);
        m_view->setSource(QUrl::fromLocalFile(path));
        // Load errors are printed and false returned, so the caller's QVERIFY fails with the QML
        // errors in the log.
        if (m_view->status() != QQuickView::Ready) {
            for (const auto& error : m_view->errors()) qWarning() << error;
            return false;
        }
        // The real AppSheets from the generated file becomes the container's sheet service, next
        // to the recording navigator, notices and dialogs.
        auto* sheets = m_view->rootObject()->findChild<AppSheets*>("sheets");
        m_scope.container->setUiServices(&m_scope.navigator, &m_scope.notices, &m_scope.dialogs,
                                         sheets);
        // Only the home screen has a MainMenuController; for SettingsScreen findChild gives null
        // and nothing is connected.
        if (auto* menu = m_view->rootObject()->findChild<MainMenuController*>())
            connect(menu, &MainMenuController::openSection, this,
                    [this](const QString& section) { m_sections << section; });
        m_view->show();
        m_view->requestActivate();
        // Keys are sent to the view, so the test goes on only once the window is active.
        return QTest::qWaitForWindowActive(m_view.get());
    }

    // The 40 ms pause after each click gives QML time to move focus before the next key arrives.
    void key(Qt::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(m_view.get(), k);
            QTest::qWait(40);
        }
    }

    // The focused control's nearest named ancestor.
    QQuickItem* focusedItem() const {
        // Climbs from the active focus item through its parents to the first name with a home_,
        // settings_ or choice_ prefix. A button inside the card "settings_card_theme" therefore
        // reports the card. Gives null if nothing has focus or no ancestor matches.
        for (QQuickItem* item = m_view->activeFocusItem(); item; item = item->parentItem())
            if (item->objectName().startsWith("home_") ||
                item->objectName().startsWith("settings_") ||
                item->objectName().startsWith("choice_"))
                return item;
        return nullptr;
    }
    bool hideCategoriesSheetShown() const {
        // Scans every item test::findInScene returns under the root for the sheet's objectName.
        for (QQuickItem* item : test::findInScene<QQuickItem>(m_view->rootObject()))
            if (item->objectName() == QLatin1String("hideCategoriesSheet")) return true;
        return false;
    }
    QString focused() const {
        QQuickItem* item = focusedItem();
        // An empty string when nothing matches, so a failed QCOMPARE prints an empty name.
        return item ? item->objectName() : QString();
    }

    void shot(const QString& name) {
        // A fixed pause, with no check that every animation has ended.
        QTest::qWait(300);  // animations settle
        // Saved as name plus ".png" in STELLACAST_SCREENSHOT_DIR, e.g. "home_rail_1280x479_"
        // followed by the palette id.
        m_view->grabWindow().save(QStringLiteral(STELLACAST_SCREENSHOT_DIR "/") + name + ".png");
    }

    void setPalette(const AppPalette& palette) {
        m_scope.container->themeController()->setPalette(palette);
        // Screenshots taken after this wait show the new palette's final colours.
        QTest::qWait(450);  // the colour fade
    }

private slots:
    void initTestCase() {
        // The container becomes the QML instance, so AppContainer in QML reaches the test's
        // services. Six channels are seeded. c0 to c3 are live, in "Group 0" and "Group 1" (i %
        // 2). c4 and c5 are movies sharing one long group name. The dashboard's "2 Categories"
        // counts the two live groups.
        m_scope.reset();
        AppContainer::setQmlInstance(m_scope.container.get());
        QList<ChannelItem> items;
        for (int i = 0; i < 6; ++i) {
            ChannelItem item;
            item.id = QStringLiteral("c%1").arg(i);
            item.playlistId = "p";
            item.name = item.id;
            item.streamUrl = "http://127.0.0.1:9/" + item.id;
            item.category = i < 4 ? ContentCategory::live : ContentCategory::movie;
            item.groupName =
                i < 4 ? QStringLiteral("Group %1").arg(i % 2)
                      : QStringLiteral("Kids & Family Entertainment From Around The World");
            items << item;
        }
        // Blocks until the insert finishes, so every test sees the seeded channels.
        awaitTask(m_scope.container->service<LocalDatabaseService>().insertChannelsChunk(items, 0));
    }
    void cleanupTestCase() { m_view.reset(); }
    // Every test starts from the classic layout in the red palette, with all recorders empty;
    // railByKeys switches to rail itself before showing.
    void init() {
        m_sections.clear();
        m_scope.navigator.pushed.clear();
        m_scope.notices.shown.clear();
        m_scope.dialogs.asked.clear();
        m_scope.container->homeLayoutController()->setLayout(HomeLayout::classic);
        m_scope.container->themeController()->setPalette(AppPalette::red());
    }

    // Walks the classic home by keys from its first focused tile, live. Sections are recorded
    // through openSection; only Playlists and Settings go through the navigator.
    void classicByKeys() {
        QVERIFY(show("MainMenuScreen", {1280, 720}));
        QTRY_COMPARE(focused(), QStringLiteral("home_live"));
        key(Qt::Key_Return);
        key(Qt::Key_Right);
        QCOMPARE(focused(), QStringLiteral("home_movie"));
        key(Qt::Key_Return);
        key(Qt::Key_Down);
        key(Qt::Key_Return);  // Sports
        // The Sports tile opens the "live" section, so "live" appears twice.
        QCOMPARE(m_sections, (QStringList{"live", "movie", "live"}));
        key(Qt::Key_Right);
        QCOMPARE(focused(), QStringLiteral("home_playlists"));
        key(Qt::Key_Return);
        key(Qt::Key_Up);
        key(Qt::Key_Return);  // Series
        key(Qt::Key_Right);
        QCOMPARE(focused(), QStringLiteral("home_settings"));
        key(Qt::Key_Return);
        QCOMPARE(m_sections.last(), QStringLiteral("series"));
        QCOMPARE(m_scope.navigator.pushed.size(), 2);
        QCOMPARE(m_scope.navigator.pushed[0].screen(), Screen::Playlists);
        QCOMPARE(m_scope.navigator.pushed[1].screen(), Screen::Settings);
        key(Qt::Key_Down);
        key(Qt::Key_Return);  // Reload
        QCOMPARE(focused(), QStringLiteral("home_reload"));
        // Polled, since the reload notice may arrive after the key has been handled.
        QTRY_VERIFY(!m_scope.notices.shown.isEmpty());
        key(Qt::Key_Down);
        key(Qt::Key_Return);  // Exit, answered Cancel by the recording dialogs
        QCOMPARE(focused(), QStringLiteral("home_exit"));
        // Exactly one question is asked; the Cancel answer keeps the window open for the checks
        // that follow.
        QTRY_COMPARE(m_scope.dialogs.asked.size(), 1);
        QCOMPARE(m_scope.dialogs.asked[0].message, QStringLiteral("Exit the app?"));
    }

    // Here the layout changes after the window is shown. The test waits for the dashboard's root
    // item before reading focus.
    void dashboardByKeys() {
        QVERIFY(show("MainMenuScreen", {1280, 720}));
        // The layout switches live, as the settings screen's Home Theme sheet does it.
        m_scope.container->homeLayoutController()->setLayout(HomeLayout::dashboard);
        QTRY_VERIFY(m_view->rootObject()->findChild<QQuickItem*>("dashboardHome"));
        QTRY_COMPARE(focused(), QStringLiteral("home_live"));
        QPointer<QQuickItem> live = focusedItem();
        // Expects "2 Categories", the two distinct live groups seeded in initTestCase.
        QTRY_COMPARE(live->property("detail").toString(), QStringLiteral("2 Categories"));
        key(Qt::Key_Return);
        // Two steps right take focus from live to series.
        key(Qt::Key_Right, 2);
        QCOMPARE(focused(), QStringLiteral("home_series"));
        key(Qt::Key_Return);
        key(Qt::Key_Right);
        QCOMPARE(focused(), QStringLiteral("home_side_sports"));
        key(Qt::Key_Return);
        key(Qt::Key_Down);
        key(Qt::Key_Return);  // Playlists
        QCOMPARE(m_sections, (QStringList{"live", "series", "live"}));
        // Two steps up from Playlists reach settings, and its Return pushes Settings; two steps
        // left from there reach reload.
        key(Qt::Key_Up, 2);
        QCOMPARE(focused(), QStringLiteral("home_settings"));
        key(Qt::Key_Return);
        key(Qt::Key_Left, 2);
        QCOMPARE(focused(), QStringLiteral("home_reload"));
        key(Qt::Key_Return);
        QTRY_VERIFY(!m_scope.notices.shown.isEmpty());
        QCOMPARE(m_scope.navigator.pushed.size(), 2);
        QCOMPARE(m_scope.navigator.pushed[0].screen(), Screen::Playlists);
        QCOMPARE(m_scope.navigator.pushed[1].screen(), Screen::Settings);
    }

    // The layout is set before show, so the rail is the first layout this view builds, here at
    // 1280x479.
    void railByKeys() {
        m_scope.container->homeLayoutController()->setLayout(HomeLayout::rail);
        QVERIFY(show("MainMenuScreen", {1280, 479}));
        QTRY_COMPARE(focused(), QStringLiteral("home_rail_live"));
        key(Qt::Key_Return);
        // Three steps down from live reach sports; four more reach exit.
        key(Qt::Key_Down, 3);
        QCOMPARE(focused(), QStringLiteral("home_rail_sports"));
        key(Qt::Key_Return);
        key(Qt::Key_Down, 4);
        QCOMPARE(focused(), QStringLiteral("home_rail_exit"));
        key(Qt::Key_Return);
        QTRY_COMPARE(m_scope.dialogs.asked.size(), 1);
        key(Qt::Key_Up, 2);
        QCOMPARE(focused(), QStringLiteral("home_rail_settings"));
        key(Qt::Key_Return);
        // The rail's sports entry opens "live" too. Only the settings entry pushes a route.
        QCOMPARE(m_sections, (QStringList{"live", "live"}));
        QCOMPARE(m_scope.navigator.pushed.size(), 1);
        QCOMPARE(m_scope.navigator.pushed[0].screen(), Screen::Settings);
    }

    // Saves one shot for each layout, size and palette in AppPalette::all(). The window is rebuilt
    // per size, and palettes are switched in place on that window.
    void homeScreenshots() {
        for (HomeLayout layout : {HomeLayout::classic, HomeLayout::dashboard, HomeLayout::rail}) {
            m_scope.container->homeLayoutController()->setLayout(layout);
            for (QSize size : kSizes) {
                QVERIFY(show("MainMenuScreen", size));
                for (const AppPalette& palette : AppPalette::all()) {
                    setPalette(palette);
                    shot(QStringLiteral("home_%1_%2_%3")
                             .arg(enumName(layout), sizeTag(size), palette.id()));
                }
            }
        }
    }

    // Every card in grid order by arrow keys, rows walked in a snake; then real sheets opened,
    // used and closed by keys, the focus coming back to the card that opened them.
    void settingsGridWalk() {
        // Index trace: Right walks 0 to 5, Down keeps the column and lands on 11, Left walks back
        // to 6, Down reaches 12, and so on. Rows hold six cards, and the walk ends on 24, the
        // first card of a fifth row.
        QVERIFY(show("SettingsScreen", {1280, 720}));
        QTRY_COMPARE(focused(), QStringLiteral("settings_card_addPlaylist"));
        auto* grid = m_view->rootObject()->findChild<QQuickItem*>("settings_grid");
        QVERIFY(grid);
        QList<int> visited{0};
        for (int row = 0; row < 4; ++row) {
            for (int i = 0; i < 5; ++i) {
                key(row % 2 == 0 ? Qt::Key_Right : Qt::Key_Left);
                visited << grid->property("currentIndex").toInt();
            }
            key(Qt::Key_Down);
            visited << grid->property("currentIndex").toInt();
        }
        QCOMPARE(visited, (QList<int>{0,  1,  2,  3,  4,  5,  11, 10, 9,  8,  7,  6, 12,
                                      13, 14, 15, 16, 17, 23, 22, 21, 20, 19, 18, 24}));
        QCOMPARE(focused(), QStringLiteral("settings_card_fullscreen"));
        // Up from the first row reaches the back button.
        key(Qt::Key_Up, 5);
        QCOMPARE(focused(), QStringLiteral("settings_back"));
        key(Qt::Key_Down);
        QCOMPARE(focused(), QStringLiteral("settings_card_addPlaylist"));

        // Theme (row 3, column 5): the palette switches at once and the sheet stays open.
        key(Qt::Key_Down, 2);
        key(Qt::Key_Right, 4);
        QCOMPARE(focused(), QStringLiteral("settings_card_theme"));
        key(Qt::Key_Return);
        QTRY_COMPARE(focused(), QStringLiteral("choice_red"));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_COMPARE(m_scope.container->themeController()->paletteId(), QStringLiteral("blue"));
        QCOMPARE(focused(), QStringLiteral("choice_blue"));
        key(Qt::Key_Escape);
        QTRY_COMPARE(focused(), QStringLiteral("settings_card_theme"));

        // Time Format: the choice is stored and closes the sheet.
        key(Qt::Key_Down);
        key(Qt::Key_Left, 3);
        QCOMPARE(focused(), QStringLiteral("settings_card_timeFormat"));
        key(Qt::Key_Return);
        QTRY_COMPARE(focused(), QStringLiteral("choice_12"));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QTRY_COMPARE(focused(), QStringLiteral("settings_card_timeFormat"));
        QVERIFY(m_scope.container->service<AppPreferencesService>().time24h());

        // Hide Live Categories: a row toggled by Enter is stored.
        key(Qt::Key_Up, 3);
        key(Qt::Key_Right, 4);
        QCOMPARE(focused(), QStringLiteral("settings_card_hideLive"));
        key(Qt::Key_Return);
        QTRY_VERIFY(hideCategoriesSheetShown());
        QTRY_COMPARE(focused(), QStringLiteral("choice_Group 0"));
        key(Qt::Key_Return);
        QTRY_COMPARE(m_scope.container->service<AppPreferencesService>().hiddenGroups("live"),
                     QStringList{"Group 0"});
        key(Qt::Key_Return);
        QTRY_VERIFY(
            m_scope.container->service<AppPreferencesService>().hiddenGroups("live").isEmpty());
        key(Qt::Key_Escape);
        QTRY_COMPARE(focused(), QStringLiteral("settings_card_hideLive"));

        // Home Theme: the third row makes the home screen a rail; the sheet stays open.
        key(Qt::Key_Down, 2);
        QCOMPARE(focused(), QStringLiteral("settings_card_homeTheme"));
        key(Qt::Key_Return);
        QTRY_COMPARE(focused(), QStringLiteral("choice_classic"));
        key(Qt::Key_Down, 2);
        key(Qt::Key_Return);
        QTRY_COMPARE(m_scope.container->homeLayoutController()->layout(), HomeLayout::rail);
        QCOMPARE(focused(), QStringLiteral("choice_rail"));
        key(Qt::Key_Escape);
        QTRY_COMPARE(focused(), QStringLiteral("settings_card_homeTheme"));

        // A coming-soon card only tells.
        key(Qt::Key_Left, 5);
        QCOMPARE(focused(), QStringLiteral("settings_card_liveFormat"));
        key(Qt::Key_Return);
        QTRY_COMPARE(m_scope.noticeTexts().value(0),
                     QStringLiteral("Live stream format coming soon"));
    }

    // For each size, one shot per palette first. Then, in red, seven sheets are each opened
    // straight through the container's sheet service by route, captured and closed before the next
    // one.
    void settingsScreenshots() {
        for (QSize size : kSizes) {
            QVERIFY(show("SettingsScreen", size));
            for (const AppPalette& palette : AppPalette::all()) {
                setPalette(palette);
                shot(QStringLiteral("settings_%1_%2").arg(sizeTag(size), palette.id()));
            }
            setPalette(AppPalette::red());
            const QList<std::pair<QString, Route>> sheets{
                {"theme", Route::settingsChoiceSheet("theme")},
                {"sort", Route::settingsChoiceSheet("sort")},
                {"automatic", Route::settingsChoiceSheet("autoUpdate")},
                {"home_theme", Route::settingsChoiceSheet("homeLayout")},
                {"video_quality", Route::settingsSwitchSheet("videoQuality")},
                {"hide_movies", Route::hideCategoriesSheet(ContentCategory::movie, "Movies")},
                {"hide_series", Route::hideCategoriesSheet(ContentCategory::series, "Series")}};
            for (const auto& [name, route] : sheets) {
                m_scope.container->sheets()->open(route);
                shot(QStringLiteral("settings_sheet_%1_%2").arg(name, sizeTag(size)));
                m_scope.container->sheets()->close();
            }
        }
    }
};

STELLACAST_TEST_MAIN(TestHomeWindow)
#include "test_home_window.moc"
