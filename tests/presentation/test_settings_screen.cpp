// The settings screen's rules in plain C++: the cards and their grid moves, what each card
// opens or does, the history and cache clearing, "Update Now" and the sheets' stored values.
#include <QSignalSpy>

#include "core/utils/window_fullscreen_controller.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "home_test_scope.h"
#include "presentation/providers/auto_update_controller.h"
#include "presentation/providers/home_layout_controller.h"
#include "presentation/providers/theme_controller.h"
#include "presentation/screens/settings/hide_categories_controller.h"
#include "presentation/screens/settings/settings_choice_controller.h"
#include "presentation/screens/settings/settings_controller.h"
#include "presentation/screens/settings/settings_switch_controller.h"
#include "test_main.h"

using namespace stellacast;
using test::awaitTask;

namespace {

// Builds one channel in playlist "p" whose name and stream URL both come from the id, so distinct
// ids give distinct rows. The category and group are what the history and hide-categories tests
// filter on.
ChannelItem entry(const QString& id, ContentCategory category, const QString& group) {
    ChannelItem item;
    item.id = id;
    item.playlistId = "p";
    item.name = id;
    item.streamUrl = "http://127.0.0.1:9/" + id;
    item.category = category;
    item.groupName = group;
    return item;
}

}  // namespace

// Each slot drives the settings controllers against the shared test scope. init() resets the scope
// before every slot, so stored channels, preferences and the recorded sheets, notices and dialogs
// never carry over between tests.
class TestSettingsScreen : public QObject {
    Q_OBJECT

    test::HomeTestScope m_scope;

    // Returns a new controller bound to whichever container the scope holds at that moment. After
    // m_scope.reset() or a container swap, a test calls this again rather than reusing an older
    // controller.
    std::unique_ptr<SettingsController> settings() {
        auto controller = std::make_unique<SettingsController>();
        controller->setContainer(m_scope.container.get());
        return controller;
    }

    LocalDatabaseService& db() { return m_scope.container->service<LocalDatabaseService>(); }
    AppPreferencesService& prefs() { return m_scope.container->service<AppPreferencesService>(); }

    // Pulls one named field from each card map, in list order. A card lacking the field gives an
    // empty string rather than being skipped, so the result always has one entry per card.
    static QStringList keysOf(const QVariantList& cards, const char* field) {
        QStringList out;
        for (const QVariant& card : cards) out << card.toMap().value(field).toString();
        return out;
    }

private slots:
    void init() { m_scope.reset(); }

    void cardsInGridOrder() {
        auto controller = settings();
        const QStringList labels = keysOf(controller->cards(), "label");
        // The count is checked separately, so a missing or extra card fails with a plain size
        // mismatch before the long list comparison.
        QCOMPARE(labels.size(), 25);
        QCOMPARE(labels, (QStringList{"Add Playlist",
                                      "Parental Control",
                                      "Playlist",
                                      "Change Language",
                                      "Change Layout",
                                      "Hide Live Categories",
                                      "Hide Vod Categories",
                                      "Hide Series Categories",
                                      "Clear History Channels",
                                      "Clear History Movies",
                                      "Clear History Series",
                                      "Channel & Content Sort",
                                      "Live Stream Format",
                                      "Change Player",
                                      "External Players",
                                      "Video Quality",
                                      "Theme",
                                      "Home Theme",
                                      "Automatic",
                                      "Time Format",
                                      "Subtitle Settings",
                                      "Select Device Type",
                                      "Update Now",
                                      "Clear Cache",
                                      "Fullscreen"}));
    }

    void fullscreenCardFollowsTheWindow() {
        WindowFullscreenController fullscreen;
        // The container is rebuilt with the local fullscreen controller as its third dependency.
        // The scope's fake navigator, notices, dialogs and sheets are attached again because the
        // new container starts without them.
        m_scope.container.reset();
        m_scope.container = std::make_unique<AppContainer>(AppContainer::Dependencies{
            [] { return std::make_unique<test::InMemorySecureStore>(); },
            [this] {
                return std::make_unique<AppPreferencesService>(m_scope.dir.filePath("f.ini"));
            },
            &fullscreen});
        m_scope.container->setUiServices(&m_scope.navigator, &m_scope.notices, &m_scope.dialogs,
                                         &m_scope.sheets);
        auto controller = settings();
        // The spy is attached before the first activation, so the cardsChanged emitted by the
        // label flip is counted.
        QSignalSpy changed(controller.get(), &SettingsController::cardsChanged);
        controller->activate("fullscreen");
        // QTRY polls because the label may change only after the call returns. The last card is
        // the fullscreen one, and activating it a second time flips its label back.
        QTRY_COMPARE(keysOf(controller->cards(), "label").last(),
                     QStringLiteral("Exit Fullscreen"));
        QVERIFY(changed.size() >= 1);
        controller->activate("fullscreen");
        QTRY_COMPARE(keysOf(controller->cards(), "label").last(), QStringLiteral("Fullscreen"));
    }

    // The rows fix a grid six cards wide: 5 ends a row, 6 starts the next, and 2 moves down to 8.
    // With 25 cards the last row holds only card 24, so moving down from 21 lands on 24 instead of
    // the missing 27. -1 means the focus does not move within the grid.
    void gridMoves_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("right along a row") << 0 << int(Qt::Key_Right) << 1;
        QTest::newRow("right at a row's end stops") << 5 << int(Qt::Key_Right) << -1;
        QTest::newRow("left at a row's start stops") << 6 << int(Qt::Key_Left) << -1;
        QTest::newRow("down a column") << 2 << int(Qt::Key_Down) << 8;
        QTest::newRow("down into the short last row") << 21 << int(Qt::Key_Down) << 24;
        QTest::newRow("down from the last row stops") << 24 << int(Qt::Key_Down) << -1;
        QTest::newRow("up from the first row leaves the grid") << 3 << int(Qt::Key_Up) << -1;
        QTest::newRow("up from the last card") << 24 << int(Qt::Key_Up) << 18;
    }
    void gridMoves() {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        // A controller with no container is enough here, since the move depends only on the index
        // and the key.
        QCOMPARE(SettingsController().neighbour(from, key), to);
    }

    void cardsOpenTheirSheetsAndScreens() {
        auto controller = settings();
        // Fifteen cards are activated in one pass: two push screens and the other thirteen open
        // sheets. Both recorded lists are therefore checked against this single order.
        for (const char* key : {"addPlaylist", "playlist", "parental", "language", "contentLayout",
                                "hideLive", "hideMovie", "hideSeries", "sort", "external",
                                "quality", "theme", "homeTheme", "automatic", "timeFormat"})
            controller->activate(QLatin1String(key));
        const auto& pushed = m_scope.navigator.pushed;
        QCOMPARE(pushed.size(), 2);
        QCOMPARE(pushed[0].screen(), Screen::Playlists);
        // Both playlist cards push the playlists screen; only the add card asks it to open the add
        // sheet at once.
        QVERIFY(pushed[0].arguments().value("openAddSheet").toBool());
        QVERIFY(!pushed[1].arguments().value("openAddSheet").toBool());
        QStringList sheets;
        // Each opened sheet becomes its name followed by its argument values joined by commas, in
        // the order the route's arguments iterate. One string comparison thus covers names,
        // arguments and their order.
        for (const Route& route : m_scope.sheets.opened) {
            QStringList args;
            for (auto it = route.arguments().begin(); it != route.arguments().end(); ++it)
                args << it.value().toString();
            sheets << route.name() + "(" + args.join(',') + ")";
        }
        QCOMPARE(
            sheets,
            (QStringList{"ParentalControlSheet()", "SettingsChoiceSheet(language)",
                         "SettingsChoiceSheet(contentLayout)", "HideCategoriesSheet(Live,live)",
                         "HideCategoriesSheet(Movies,movie)", "HideCategoriesSheet(Series,series)",
                         "SettingsChoiceSheet(sort)", "SettingsSwitchSheet(externalPlayer)",
                         "SettingsSwitchSheet(videoQuality)", "SettingsChoiceSheet(theme)",
                         "SettingsChoiceSheet(homeLayout)", "SettingsChoiceSheet(autoUpdate)",
                         "SettingsChoiceSheet(timeFormat)"}));
    }

    void comingSoonNotices() {
        auto controller = settings();
        // These four cards open no screen or sheet; each only shows a notice.
        for (const char* key : {"liveFormat", "player", "subtitles", "deviceType"})
            controller->activate(QLatin1String(key));
        QCOMPARE(
            m_scope.noticeTexts(),
            (QStringList{"Live stream format coming soon", "Alternate player engines coming soon",
                         "Subtitle settings coming soon", "Device type selection coming soon"}));
        // Only the first notice's duration is checked.
        QCOMPARE(m_scope.notices.shown[0].duration, std::chrono::milliseconds(4000));
        QVERIFY(m_scope.sheets.opened.isEmpty() && m_scope.navigator.pushed.isEmpty());
    }

    void clearHistoryOfOneSection() {
        QList<ChannelItem> items{entry("l", ContentCategory::live, "News"),
                                 entry("m", ContentCategory::movie, "Action"),
                                 entry("s", ContentCategory::series, "Drama")};
        // One item per section gets a resume position, so clearing one section can be checked
        // against the two that must survive.
        awaitTask(db().insertChannelsChunk(items, 0));
        for (const char* id : {"l", "m", "s"})
            awaitTask(db().markWatched(QLatin1String(id), std::chrono::minutes(90),
                                       std::chrono::minutes(10)));
        auto controller = settings();
        // Answered no: nothing changes.
        awaitTask(controller->clearHistory(ContentCategory::movie, "Movie"));
        QCOMPARE(m_scope.dialogs.asked[0].message, QStringLiteral("Clear Movie watch history?"));
        QCOMPARE(m_scope.dialogs.asked[0].confirmLabel, QStringLiteral("Confirm"));
        QVERIFY(awaitTask(db().getResumePosition("m")).has_value());
        QVERIFY(m_scope.notices.shown.isEmpty());

        m_scope.dialogs.answers.enqueue(true);
        // Going through activate checks that the card key maps to the movie section. The notice
        // arrives only after the asynchronous clear, hence QTRY.
        controller->activate("clearMovie");
        QTRY_COMPARE(m_scope.noticeTexts(), QStringList{QStringLiteral("Movie history cleared")});
        QVERIFY(!awaitTask(db().getResumePosition("m")).has_value());
        QVERIFY(awaitTask(db().getResumePosition("l")).has_value());
        QVERIFY(awaitTask(db().getResumePosition("s")).has_value());
    }

    void clearCacheKeepsPlaylistsAndPreferences() {
        // One playlist, a cached channel and a stored preference are set up, so the test can show
        // that clearing the cache drops only the channel rows.
        m_scope.addM3u("a", 2);
        awaitTask(db().insertChannelsChunk({entry("l", ContentCategory::live, "News")}, 0));
        prefs().setTime24h(true);
        auto controller = settings();
        m_scope.dialogs.answers.enqueue(true);
        awaitTask(controller->clearCache());
        QCOMPARE(m_scope.dialogs.asked[0].message,
                 QStringLiteral("Clear all cached channel data?"));
        QCOMPARE(awaitTask(db().countChannels()), 0);
        QCOMPARE(awaitTask(db().getPlaylists()).size(), 1);
        QVERIFY(prefs().time24h());
        QCOMPARE(m_scope.noticeTexts(), QStringList{QStringLiteral("Cache cleared")});
    }

    void updateNowRefreshesEveryPlaylistInOrder() {
        auto controller = settings();
        // With no playlists, updateNow only reports that there is nothing to update.
        m_scope.loadedPlaylists();
        awaitTask(controller->updateNow());
        QCOMPARE(m_scope.noticeTexts(),
                 QStringList{QStringLiteral("No playlists to update \u2014 add one first")});

        // The scope is reset and a fresh controller taken, so the controller binds to the scope's
        // current container before three playlists are added.
        m_scope.reset();
        controller = settings();
        for (const char* id : {"a", "b", "c"}) m_scope.addM3u(QLatin1String(id), 4);
        m_scope.loadedPlaylists();
        awaitTask(controller->updateNow());
        QCOMPARE(m_scope.noticeTexts(), (QStringList{QStringLiteral("Checking for updates\u2026"),
                                                     QStringLiteral("Everything is up to date")}));
        QStringList order;
        // The fixture server records requests in arrival order. The path list shows the playlists
        // were fetched in the order they were added, and each playlist then carries a refresh
        // time.
        for (const test::RecordedRequest& request : m_scope.sources.requests())
            order << QString::fromUtf8(request.path);
        QCOMPARE(order, (QStringList{"/a.m3u", "/b.m3u", "/c.m3u"}));
        for (const Playlist& p : awaitTask(db().getPlaylists())) QVERIFY(p.lastRefreshedAt);
    }

    void choiceSheetsStoreAndClose() {
        SettingsChoiceController choice;
        choice.setContainer(m_scope.container.get());
        // One choice controller is reused across kinds; each setKind switches which preference its
        // rows, current value and choose() act on.
        choice.setKind("timeFormat");
        QVERIFY(choice.isReady());
        QCOMPARE(choice.current(), QStringLiteral("12"));  // nothing stored: 12-hour
        QCOMPARE(choice.rows()[0].toMap().value("label").toString(),
                 QStringLiteral("12-hour (2:30 PM)"));
        // For this kind, choosing stores the value and closes the sheet. The sheets fake counts
        // closes, so the count rises by one per choice.
        choice.choose("24");
        QVERIFY(prefs().time24h());
        QCOMPARE(m_scope.sheets.closed, 1);

        choice.setKind("sort");
        QCOMPARE(choice.rows()[1].toMap().value("label").toString(),
                 QStringLiteral("Name (A\u2013Z)"));
        choice.choose("nameAsc");
        QCOMPARE(prefs().contentSortOrder(), ContentSortOrder::nameAsc);
        QCOMPARE(m_scope.sheets.closed, 2);

        // Choosing a language closes the sheet and stores nothing.
        const QStringList before =
            QSettings(m_scope.dir.filePath("prefs.ini"), QSettings::IniFormat).allKeys();
        // The preference file's keys are read from disk before and after, so a write by the
        // language choice under any key would show as a difference.
        choice.setKind("language");
        choice.choose(QStringLiteral("Español"));
        QCOMPARE(m_scope.sheets.closed, 3);
        QCOMPARE(QSettings(m_scope.dir.filePath("prefs.ini"), QSettings::IniFormat).allKeys(),
                 before);
    }

    // Unlike time format and sort, these kinds update a live controller in the container as well
    // as the stored preference. current() follows the new value while the sheet stays open, which
    // is why closed stays at 0.
    void stateBackedSheetsStayOpenAndFollow() {
        SettingsChoiceController choice;
        choice.setContainer(m_scope.container.get());
        choice.setKind("homeLayout");
        QCOMPARE(choice.current(), QStringLiteral("classic"));
        choice.choose("rail");
        QCOMPARE(m_scope.container->homeLayoutController()->layout(), HomeLayout::rail);
        QCOMPARE(prefs().homeLayout(), HomeLayout::rail);
        QCOMPARE(choice.current(), QStringLiteral("rail"));

        choice.setKind("theme");
        QStringList names;
        for (const QVariant& row : choice.rows()) names << row.toMap().value("label").toString();
        QCOMPARE(names, (QStringList{"Red (Default)", "Blue", "Purple", "Green"}));
        choice.choose("purple");
        QCOMPARE(m_scope.container->themeController()->paletteId(), QStringLiteral("purple"));
        QCOMPARE(choice.current(), QStringLiteral("purple"));

        choice.setKind("autoUpdate");
        choice.choose("after2Days");
        QCOMPARE(m_scope.container->autoUpdateController()->interval(),
                 AutoUpdateInterval::after2Days);
        QCOMPARE(prefs().autoUpdateInterval(), AutoUpdateInterval::after2Days);
        QCOMPARE(m_scope.sheets.closed, 0);
    }

    void switchSheets() {
        SettingsSwitchController toggle;
        toggle.setContainer(m_scope.container.get());
        toggle.setKind("externalPlayer");
        QVERIFY(!toggle.isChecked());
        toggle.toggle();
        QVERIFY(toggle.isChecked());
        QVERIFY(prefs().useExternalPlayer());
        toggle.setKind("videoQuality");
        // After switching kinds the checked state is read for the new kind, so it is false even
        // though the previous kind was just turned on.
        QVERIFY(!toggle.isChecked());
        QCOMPARE(toggle.switchLabel(), QStringLiteral("Sharp video scaling"));
        toggle.toggle();
        QVERIFY(prefs().sharpVideoScaling());
    }

    void hideCategories() {
        // A section with nothing stored.
        {
            // With no channels stored, loading ends with no rows; QTRY waits for the load to
            // finish.
            HideCategoriesController hide;
            hide.setSection("live");
            hide.setContainer(m_scope.container.get());
            QTRY_VERIFY(!hide.isLoading());
            QVERIFY(hide.rows().isEmpty());
        }
        awaitTask(db().insertChannelsChunk(
            {entry("a", ContentCategory::live, "News"), entry("b", ContentCategory::live, "News"),
             entry("c", ContentCategory::live, "Sports")},
            0));
        {
            HideCategoriesController hide;
            // The title is built from this label.
            hide.setProperty("label", "Live");
            hide.setSection("live");
            hide.setContainer(m_scope.container.get());
            QCOMPARE(hide.title(), QStringLiteral("Hide Live Categories"));
            QTRY_VERIFY(!hide.isLoading());
            // Three live channels in two groups give two rows, and the first row's subtitle counts
            // both News channels.
            QCOMPARE(hide.rows().size(), 2);
            QCOMPARE(hide.rows()[0].toMap().value("subtitle").toString(),
                     QStringLiteral("2 item(s)"));
            // Toggling row 1 hides Sports and writes the section's hidden list at once, before
            // this controller is destroyed at the end of the block.
            hide.toggle(1);
            QCOMPARE(prefs().hiddenGroups("live"), QStringList{"Sports"});
        }
        // A new controller over the same section reads the stored list back, so Sports shows as
        // hidden. Toggling it again removes it and leaves the list empty.
        HideCategoriesController reopened;
        reopened.setSection("live");
        reopened.setContainer(m_scope.container.get());
        QTRY_VERIFY(!reopened.isLoading());
        QVERIFY(reopened.rows()[1].toMap().value("hidden").toBool());
        reopened.toggle(1);
        QVERIFY(prefs().hiddenGroups("live").isEmpty());
    }
};

STELLACAST_TEST_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
