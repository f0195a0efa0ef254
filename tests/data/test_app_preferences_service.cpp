/*
 * Tests AppPreferencesService against an INI file in a temporary directory, reading and writing
 * that file directly through QSettings to check what reaches it, independent of the service's
 * getters. init deletes the file before every test function, so each one starts with nothing
 * stored. Many tests open a second service on the same path to show that values were written to
 * the file. The cases cover defaults, enumerations stored by name, unknown text reading as the
 * default, and per-section group lists kept as JSON arrays, with unknown sections falling back to
 * live. They also cover errors from corrupt lists and unwritable paths, the default file location,
 * and the static applyCustomGroupOrder merge.
 */
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/utils/error.h"
#include "data/services/app_preferences_service.h"
#include "test_main.h"

using namespace stellacast;

Q_DECLARE_METATYPE(QList<stellacast::GroupCount>)

namespace {

// Parses the compact notation of the appliesCustomOrder rows: "A:1 B:2" gives the pairs (A, 1) and
// (B, 2). Empty parts from repeated spaces are skipped, and a part without a colon gets 0, because
// value(1) is then an empty string and its toInt is 0.
QList<GroupCount> groupsOf(const QString& text) {
    // "A:1 B:2" -> pairs
    QList<GroupCount> groups;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto pieces = part.split(QLatin1Char(':'));
        groups.append({pieces.value(0), pieces.value(1).toInt()});
    }
    return groups;
}

}  // namespace

class TestAppPreferencesService : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The temporary directory lives as long as the test object, so the file would carry over
    // between test functions if init did not remove it.
    QString path() const { return m_dir.filePath(QStringLiteral("preferences.ini")); }
    // What is in the file, read past the service.
    QVariant stored(const QString& key) const {
        // A new QSettings on each call reads the file as it is at that moment, so a value shows up
        // here only if the service has already written it out.
        return QSettings(path(), QSettings::IniFormat).value(key);
    }
    void store(const QString& key, const QVariant& value) const {
        QSettings settings(path(), QSettings::IniFormat);
        // The local QSettings writes the value to disk when it is destroyed at the end of this
        // function, so a service constructed afterwards sees it.
        settings.setValue(key, value);
    }

private slots:
    void init() { QFile::remove(path()); }

    void defaultsWhenNothingIsStored() {
        const AppPreferencesService prefs(path());
        QCOMPARE(prefs.themeChoiceId(), std::optional<QString>());
        QCOMPARE(prefs.homeLayout(), HomeLayout::classic);
        QCOMPARE(prefs.autoUpdateInterval(), AutoUpdateInterval::everyDay);
        QCOMPARE(prefs.contentSortOrder(), ContentSortOrder::playlistDefault);
        QCOMPARE(prefs.contentLayout(), ContentLayout::grid);
        QVERIFY(!prefs.useExternalPlayer());
        QVERIFY(!prefs.time24h());
        QVERIFY(!prefs.sharpVideoScaling());
        // Each string literal in the braced list is converted to a QString section name.
        for (const QString section : {"live", "movie", "series"}) {
            QCOMPARE(prefs.hiddenGroups(section), QStringList());
            QCOMPARE(prefs.customGroupOrder(section), QStringList());
            QCOMPARE(prefs.lastSelectedGroup(section), std::optional<QString>());
            QCOMPARE(prefs.lastSelectedChannelId(section), std::optional<QString>());
        }
        // Reading creates nothing.
        QVERIFY(!QFile::exists(path()));
    }

    // Each value is checked twice: the file must hold the enumerator's name as given by enumName,
    // and a fresh service on the same file must read it back. Each loop leaves its last value
    // stored.
    void enumerationsAreStoredByName() {
        AppPreferencesService prefs(path());
        for (const auto v : {HomeLayout::classic, HomeLayout::dashboard, HomeLayout::rail}) {
            prefs.setHomeLayout(v);
            QCOMPARE(stored("home_layout").toString(), enumName(v));
            QCOMPARE(AppPreferencesService(path()).homeLayout(), v);
        }
        for (const auto v : {AutoUpdateInterval::never, AutoUpdateInterval::everyTime,
                             AutoUpdateInterval::everyDay, AutoUpdateInterval::after2Days}) {
            prefs.setAutoUpdateInterval(v);
            QCOMPARE(stored("auto_update_interval").toString(), enumName(v));
            QCOMPARE(AppPreferencesService(path()).autoUpdateInterval(), v);
        }
        for (const auto v : {ContentSortOrder::playlistDefault, ContentSortOrder::nameAsc,
                             ContentSortOrder::recentlyAdded, ContentSortOrder::custom}) {
            prefs.setContentSortOrder(v);
            QCOMPARE(stored("content_sort_order").toString(), enumName(v));
            QCOMPARE(AppPreferencesService(path()).contentSortOrder(), v);
        }
        for (const auto v : {ContentLayout::grid, ContentLayout::list}) {
            prefs.setContentLayout(v);
            QCOMPARE(stored("content_layout").toString(), enumName(v));
            QCOMPARE(AppPreferencesService(path()).contentLayout(), v);
        }
        // The literal names fix the stored text independently of enumName and confirm that the
        // last value of each loop remains.
        QCOMPARE(stored("content_sort_order").toString(), QStringLiteral("custom"));
        QCOMPARE(stored("home_layout").toString(), QStringLiteral("rail"));
        QCOMPARE(stored("auto_update_interval").toString(), QStringLiteral("after2Days"));
    }

    void unknownEnumerationTextReadsAsDefault_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("capitalised name") << "content_sort_order"
                                          << "NameAsc";
        QTest::newRow("index instead of name") << "content_sort_order"
                                               << "1";
        QTest::newRow("name of another version") << "home_layout"
                                                 << "compact";
        QTest::newRow("lower-case variant") << "auto_update_interval"
                                            << "after2days";
        QTest::newRow("empty") << "content_layout"
                               << "";
    }

    // Only the one key from the row is written, yet all four getters are checked. The bad key must
    // read as its default, and the other keys, being absent, must too. Matching is on exact text,
    // so a capitalised name, an index, a lower-case variant and an empty string all count as
    // unknown.
    void unknownEnumerationTextReadsAsDefault() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        store(key, text);
        const AppPreferencesService prefs(path());
        QCOMPARE(prefs.contentSortOrder(), ContentSortOrder::playlistDefault);
        QCOMPARE(prefs.homeLayout(), HomeLayout::classic);
        QCOMPARE(prefs.autoUpdateInterval(), AutoUpdateInterval::everyDay);
        QCOMPARE(prefs.contentLayout(), ContentLayout::grid);
    }

    void flagsAndTextsRoundTrip() {
        AppPreferencesService prefs(path());
        prefs.setUseExternalPlayer(true);
        prefs.setTime24h(true);
        prefs.setSharpVideoScaling(true);
        prefs.setThemeChoiceId(QStringLiteral("purple"));
        // The values contain commas, equals signs and semicolons, characters with meaning in INI
        // syntax. The round trip shows the stored text comes back unchanged.
        prefs.setLastSelectedGroup(QStringLiteral("movie"), QStringLiteral("Action, 4K"));
        prefs.setLastSelectedChannelId(QStringLiteral("series"), QStringLiteral("ch=7;x"));

        const AppPreferencesService again(path());
        QVERIFY(again.useExternalPlayer());
        QVERIFY(again.time24h());
        QVERIFY(again.sharpVideoScaling());
        QCOMPARE(again.themeChoiceId(), std::optional<QString>(QStringLiteral("purple")));
        QCOMPARE(again.lastSelectedGroup(QStringLiteral("movie")),
                 std::optional<QString>(QStringLiteral("Action, 4K")));
        // A section that was never set reads as nullopt, not as an empty string.
        QCOMPARE(again.lastSelectedGroup(QStringLiteral("live")), std::optional<QString>());
        QCOMPARE(again.lastSelectedChannelId(QStringLiteral("series")),
                 std::optional<QString>(QStringLiteral("ch=7;x")));
        QCOMPARE(stored("use_external_player").toBool(), true);
        // Booleans are stored as the text true or false. setTime24h writes the key
        // time_format_24h, not a key named after the method.
        QCOMPARE(stored("time_format_24h").toString(), QStringLiteral("true"));
        QCOMPARE(stored("last_group_movie").toString(), QStringLiteral("Action, 4K"));

        // Turning a flag off writes "false" rather than removing the key.
        prefs.setUseExternalPlayer(false);
        QVERIFY(!AppPreferencesService(path()).useExternalPlayer());
        QCOMPARE(stored("use_external_player").toString(), QStringLiteral("false"));
    }

    void sectionsOutsideTheThreeUseLive_data() {
        QTest::addColumn<QString>("section");
        QTest::newRow("empty") << "";
        QTest::newRow("unknown") << "radio";
        QTest::newRow("capitalised") << "Movie";
        QTest::newRow("episode") << "episode";
    }

    // Any section other than exactly live, movie or series uses the live keys: this includes
    // empty, differently cased and episode. Group lists are written as compact JSON arrays, and no
    // key is created under the given section name.
    void sectionsOutsideTheThreeUseLive() {
        QFETCH(QString, section);
        AppPreferencesService prefs(path());
        prefs.setGroupHidden(section, QStringLiteral("News"), true);
        prefs.setCustomGroupOrder(section, {QStringLiteral("B"), QStringLiteral("A")});
        prefs.setLastSelectedGroup(section, QStringLiteral("Kids"));
        prefs.setLastSelectedChannelId(section, QStringLiteral("c1"));
        QCOMPARE(stored("hidden_groups_live").toString(), QStringLiteral(R"(["News"])"));
        QCOMPARE(stored("custom_group_order_live").toString(), QStringLiteral(R"(["B","A"])"));
        QCOMPARE(stored("last_group_live").toString(), QStringLiteral("Kids"));
        QCOMPARE(stored("last_channel_live").toString(), QStringLiteral("c1"));
        QCOMPARE(prefs.hiddenGroups(QStringLiteral("live")), QStringList{QStringLiteral("News")});
        QCOMPARE(prefs.hiddenGroups(section), QStringList{QStringLiteral("News")});
        QVERIFY(!QSettings(path(), QSettings::IniFormat).contains("hidden_groups_" + section));
    }

    // Hidden groups form an ordered set. Hiding a group twice keeps one entry, and un-hiding then
    // re-hiding Drama moves it to the end, giving Horror, Comedy, Drama.
    void hiddenGroupsAreASetInInsertionOrder() {
        AppPreferencesService prefs(path());
        const QString movie = QStringLiteral("movie");
        prefs.setGroupHidden(movie, QStringLiteral("Drama"), true);
        prefs.setGroupHidden(movie, QStringLiteral("Drama"), true);
        QCOMPARE(stored("hidden_groups_movie").toString(), QStringLiteral(R"(["Drama"])"));
        prefs.setGroupHidden(movie, QStringLiteral("Horror"), true);
        prefs.setGroupHidden(movie, QStringLiteral("Comedy"), true);
        prefs.setGroupHidden(movie, QStringLiteral("Drama"), false);
        prefs.setGroupHidden(movie, QStringLiteral("Drama"), true);
        QCOMPARE(prefs.hiddenGroups(movie), (QStringList{"Horror", "Comedy", "Drama"}));
        // Un-hiding a group that is not hidden writes the set unchanged.
        prefs.setGroupHidden(movie, QStringLiteral("Sports"), false);
        QCOMPARE(stored("hidden_groups_movie").toString(),
                 QStringLiteral(R"(["Horror","Comedy","Drama"])"));
        // Other sections are untouched.
        QCOMPARE(prefs.hiddenGroups(QStringLiteral("series")), QStringList());
        // Duplicates that reached the file some other way still read as a set.
        store("hidden_groups_series", QStringLiteral(R"(["A","B","A"])"));
        // Reading drops repeats and keeps each name's first position, so A, B, A reads as A, B.
        QCOMPARE(prefs.hiddenGroups(QStringLiteral("series")), (QStringList{"A", "B"}));
    }

    void groupNamesSurviveTheFile() {
        // The names mix INI and JSON special characters, non-ASCII text, a newline, padding and a
        // null QString, and every one must come back exactly.
        const QStringList names{QStringLiteral("Sport, Live"),   QStringLiteral("\"Quoted\""),
                                QStringLiteral("back\\slash"),   QStringLiteral("a=b;c#d"),
                                QString::fromUtf8("Ελληνικά ☆"), QStringLiteral("line\nbreak"),
                                QStringLiteral("  padded  "),    QString()};
        {
            // The block destroys the first service before the second one reads, so the values
            // compared below must come from the file.
            AppPreferencesService prefs(path());
            prefs.setCustomGroupOrder(QStringLiteral("series"), names);
            for (const QString& name : names)
                prefs.setGroupHidden(QStringLiteral("live"), name, true);
        }
        const AppPreferencesService again(path());
        QCOMPARE(again.customGroupOrder(QStringLiteral("series")), names);
        QCOMPARE(again.hiddenGroups(QStringLiteral("live")), names);
        // Replacing the order replaces the whole list.
        AppPreferencesService(path()).setCustomGroupOrder(QStringLiteral("series"), {"Z"});
        // again was constructed before the replacement yet sees Z, so this getter reflects the
        // file's contents at the time of the call.
        QCOMPARE(again.customGroupOrder(QStringLiteral("series")), QStringList{"Z"});
    }

    void corruptGroupListsFailTheGetter_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "Sports,News";
        QTest::newRow("truncated") << R"(["Sports")";
        QTest::newRow("object") << R"({"a":1})";
        QTest::newRow("string") << R"("Sports")";
        QTest::newRow("number items") << "[1,2]";
    }

    // Any text that is not a JSON array of strings makes both getters throw Error. setGroupHidden
    // throws as well, and the file keeps the bad text. The corruption is confined to the movie
    // keys.
    void corruptGroupListsFailTheGetter() {
        QFETCH(QString, text);
        store("hidden_groups_movie", text);
        store("custom_group_order_movie", text);
        AppPreferencesService prefs(path());
        QVERIFY_THROWS_EXCEPTION(Error, prefs.hiddenGroups(QStringLiteral("movie")));
        QVERIFY_THROWS_EXCEPTION(Error, prefs.customGroupOrder(QStringLiteral("movie")));
        QVERIFY_THROWS_EXCEPTION(Error, prefs.setGroupHidden(QStringLiteral("movie"), "X", true));
        // The stored text is not replaced by a failed update.
        QCOMPARE(stored("hidden_groups_movie").toString(), text);
        // Other sections still read.
        QCOMPARE(prefs.hiddenGroups(QStringLiteral("series")), QStringList());
    }

    void writeFailuresReachTheCaller() {
        // A preference file below a regular file can never be written.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        AppPreferencesService prefs(blocker + QStringLiteral("/preferences.ini"));
        // A plain setter and a group-list update both report the failed write to the caller as
        // Error.
        QVERIFY_THROWS_EXCEPTION(Error, prefs.setHomeLayout(HomeLayout::rail));
        QVERIFY_THROWS_EXCEPTION(Error, prefs.setGroupHidden(QStringLiteral("live"), "A", true));
    }

    void defaultFileIsInTheApplicationDataDirectory() {
        // The no-argument constructor uses preferences.ini in the AppDataLocation directory. This
        // writes to that real location, outside the temporary directory, and init does not remove
        // the file there.
        AppPreferencesService().setTime24h(true);
        const QString expected =
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                .filePath(QStringLiteral("preferences.ini"));
        QVERIFY(QFile::exists(expected));
        QVERIFY(AppPreferencesService(expected).time24h());
        QVERIFY(AppPreferencesService().time24h());
    }

    void appliesCustomOrder_data() {
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("expected");
        // Groups named in the order come first, in the order's sequence, and the rest follow in
        // their incoming order. X is not among the groups and is ignored.
        QTest::newRow("named first, the rest in store order")
            << "A:1 B:2 C:3 D:4" << QStringList{"C", "X", "A"} << "C:3 A:1 B:2 D:4";
        QTest::newRow("empty order keeps the store's order")
            << "B:2 A:1 C:3" << QStringList{} << "B:2 A:1 C:3";
        QTest::newRow("repeated names in the order are skipped")
            << "A:1 B:2 C:3" << QStringList{"C", "C", "A", "C"} << "C:3 A:1 B:2";
        // A name appearing twice in the groups takes the place of its first appearance but the
        // count of its last. So A:1 B:2 A:9 C:3 with order C gives C:3 A:9 B:2.
        QTest::newRow("a name twice in the groups keeps first place and last pair")
            << "A:1 B:2 A:9 C:3" << QStringList{"C"} << "C:3 A:9 B:2";
        QTest::newRow("order naming nothing present")
            << "A:1 B:2" << QStringList{"X", "Y"} << "A:1 B:2";
        QTest::newRow("no groups") << "" << QStringList{"A"} << "";
    }

    void appliesCustomOrder() {
        QFETCH(QString, groups);
        QFETCH(QStringList, order);
        QFETCH(QString, expected);
        // Both sides go through groupsOf, so each row compares lists of pairs built the same way
        // from its text.
        QCOMPARE(AppPreferencesService::applyCustomGroupOrder(groupsOf(groups), order),
                 groupsOf(expected));
    }
};

STELLACAST_TEST_MAIN(TestAppPreferencesService)
#include "test_app_preferences_service.moc"
