/*
 * Tests for the record types Playlist, ChannelItem, SeriesItem and PlaylistRefreshResult and for
 * the enum and name helpers. They check how each record converts to a key-ordered map form, to one
 * line of JSON text and back again. They also check how loosely typed rows are read and which rows
 * are refused with an Error. The row builders below return a row that is accepted, and each
 * data-driven slot changes one key of it, so a failure points at how that one key is read.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "core/utils/error.h"
#include "data/models/channel.h"
#include "data/models/playlist.h"
#include "test_main.h"

using namespace stellacast;

namespace {

// Integer flags are stored as qint64 and last_refreshed_at is a null QVariant, so fromJson accepts
// this row unchanged and each test varies only the key it studies.
QVariantMap playlistRow() {
    return {{"id", "p1"},
            {"name", "Home"},
            {"type", "m3u"},
            {"m3u_url", "http://h.example/a.m3u"},
            {"created_at", "2025-01-03T14:05:09.042"},
            {"last_refreshed_at", QVariant()},
            {"cloud_synced", qint64(0)},
            {"has_pin", qint64(0)}};
}

// The row carries sort_order, which channelRows expects to be ignored, and has no episode key, so
// episode must read back empty.
QVariantMap channelRow() {
    return {{"id", "c1"},
            {"playlist_id", "p1"},
            {"name", "One"},
            {"stream_url", "u"},
            {"category", "movie"},
            {"season", qint64(2)},
            {"sort_order", qint64(7)},
            {"custom_order", qint64(-1)}};
}

// The keys are collected in the order the form yields its pairs, so QCOMPARE against a list checks
// the key order as well as the key set.
QStringList keysOf(const MapForm& form) {
    QStringList keys;
    for (const auto& [key, value] : form) keys << key;
    return keys;
}

}  // namespace

class TestDomainRecords : public QObject {
    Q_OBJECT
private slots:
    // The test expects every field key to be present even when unset, with unset optionals written
    // as null, booleans as 1 or 0, and timestamps keeping the fractional digits they were parsed
    // with (".042" and ".000117").
    void playlistMapForm() {
        Playlist p;
        p.id = QStringLiteral("p1");
        p.name = QStringLiteral("Home");
        p.type = PlaylistType::xtream;
        p.xtreamHost = QStringLiteral("http://tv.example:8080");
        p.createdAt = parseTimestamp(QStringLiteral("2025-01-03T14:05:09.042"));
        p.lastRefreshedAt = parseTimestamp(QStringLiteral("2025-01-04T08:00:00.000117"));
        p.cloudSynced = true;
        // The map form is built once and checked three times: its keys, its JSON text, and the
        // record read back from it.
        const MapForm form = p.toJson();
        QCOMPARE(keysOf(form),
                 (QStringList{"id", "name", "type", "m3u_url", "xtream_host", "xtream_username",
                              "xtream_password", "portal_url", "portal_mac", "created_at",
                              "last_refreshed_at", "cloud_synced", "server_id", "has_pin"}));
        // The expected text fixes field order, the null spelling and the flag spelling byte for
        // byte, so any change to toJson or toJsonLine shows up here.
        QCOMPARE(
            QString::fromUtf8(toJsonLine(form)),
            QStringLiteral(R"({"id":"p1","name":"Home","type":"xtream","m3u_url":null,)"
                           R"("xtream_host":"http://tv.example:8080","xtream_username":null,)"
                           R"("xtream_password":null,"portal_url":null,"portal_mac":null,)"
                           R"("created_at":"2025-01-03T14:05:09.042",)"
                           R"("last_refreshed_at":"2025-01-04T08:00:00.000117","cloud_synced":1,)"
                           R"("server_id":null,"has_pin":0})"));
        // The first round trip reads the map form through toVariantMap, without JSON text in
        // between.
        QCOMPARE(Playlist::fromJson(toVariantMap(form)), p);
        // The JSON form reads back the same way.
        const auto json = QJsonDocument::fromJson(toJsonLine(form)).object().toVariantMap();
        QCOMPARE(Playlist::fromJson(json), p);
    }

    // Only the integer 1 reads as true, whether it is stored as qint64 or as int. The value 2, the
    // text "1", bool true and null all read as false.
    void playlistFlags_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QVariant(qint64(1)) << true;
        QTest::newRow("1 as int") << QVariant(1) << true;
        QTest::newRow("0") << QVariant(qint64(0)) << false;
        QTest::newRow("2") << QVariant(qint64(2)) << false;
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("text 1") << QVariant("1") << false;
        QTest::newRow("true") << QVariant(true) << false;
    }

    // Both flags are set from the same value, so one row checks the reading of cloud_synced and
    // has_pin together.
    void playlistFlags() {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        QVariantMap row = playlistRow();
        row["cloud_synced"] = value;
        row["has_pin"] = value;
        const Playlist p = Playlist::fromJson(row);
        QCOMPARE(p.cloudSynced, expected);
        QCOMPARE(p.hasPin, expected);
    }

    // Only exact lower-case type names are recognised. Capitals, unknown names and the empty
    // string all fall back to m3u instead of being refused.
    void playlistTypes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<PlaylistType>("expected");
        QTest::newRow("m3u") << "m3u" << PlaylistType::m3u;
        QTest::newRow("xtream") << "xtream" << PlaylistType::xtream;
        QTest::newRow("portal") << "portal" << PlaylistType::portal;
        QTest::newRow("capitals") << "XTREAM" << PlaylistType::m3u;
        QTest::newRow("unknown") << "stalker" << PlaylistType::m3u;
        QTest::newRow("empty") << "" << PlaylistType::m3u;
    }

    void playlistTypes() {
        QFETCH(QString, text);
        QFETCH(PlaylistType, expected);
        QVariantMap row = playlistRow();
        row["type"] = text;
        QCOMPARE(Playlist::fromJson(row).type, expected);
    }

    // For each required key, the test adds one row where the key is absent and one where it holds
    // a valid but null QString. The timestamp rows show that a zone suffix is refused and so is an
    // impossible date like February 30. last_refreshed_at may be null, but a value that is present
    // must still parse.
    void playlistBadRows_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");  // invalid QVariant: key removed
        for (const char* key : {"id", "name", "type", "created_at"}) {
            QTest::addRow("%s missing", key) << key << QVariant(QMetaType());
            QTest::addRow("%s null", key) << key << QVariant(QMetaType::fromType<QString>());
        }
        QTest::newRow("created_at not a timestamp") << "created_at" << QVariant("yesterday");
        QTest::newRow("created_at with zone") << "created_at" << QVariant("2025-01-03T14:05:09Z");
        QTest::newRow("last_refreshed_at not a timestamp")
            << "last_refreshed_at" << QVariant("2025-02-30T00:00:00.000");
    }

    // Removing a key and setting it to a null value are separate cases, picked by the validity of
    // the fetched variant. Either way the thrown Error must name the offending key in its message.
    void playlistBadRows() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QVariantMap row = playlistRow();
        if (value.isValid())
            row[key] = value;
        else
            row.remove(key);
        try {
            Playlist::fromJson(row);
            QFAIL("the row must be refused");
        } catch (const Error& error) {
            QVERIFY2(error.message().contains(key), qPrintable(error.message()));
        }
    }

    // copyWith takes designated initializers, so any field not named keeps its value.
    void playlistCopyWith() {
        const Playlist original =
            Playlist::fromJson(playlistRow())
                .copyWith({.xtreamUsername = QStringLiteral("u"),
                           .lastRefreshedAt = parseTimestamp("2025-01-05T00:00:00.000"),
                           .serverId = QStringLiteral("9")});
        QCOMPARE(original.xtreamUsername, std::optional<QString>("u"));
        QCOMPARE(original.serverId, std::optional<QString>("9"));

        // Nothing given: nothing changes.
        QCOMPARE(original.copyWith({}), original);

        // Setting clearLastRefreshedAt wins over a lastRefreshedAt given in the same call, so the
        // result has no refresh time.
        const Timestamp later = parseTimestamp("2025-02-01T00:00:00.000");
        const Playlist cleared =
            original.copyWith({.lastRefreshedAt = later, .clearLastRefreshedAt = true});
        QVERIFY(!cleared.lastRefreshedAt.has_value());

        // Several fields change together, and the checks that follow confirm that every field not
        // named, such as id, type, createdAt and serverId, is carried over.
        const Playlist changed = original.copyWith({.name = QStringLiteral("New"),
                                                    .m3uUrl = QStringLiteral("http://n/x"),
                                                    .lastRefreshedAt = later,
                                                    .cloudSynced = true});
        QCOMPARE(changed.name, QStringLiteral("New"));
        QCOMPARE(changed.m3uUrl, std::optional<QString>("http://n/x"));
        QCOMPARE(changed.lastRefreshedAt, std::optional<Timestamp>(later));
        QVERIFY(changed.cloudSynced);
        QCOMPARE(changed.id, original.id);
        QCOMPARE(changed.type, original.type);
        QCOMPARE(changed.createdAt, original.createdAt);
        QCOMPARE(changed.xtreamUsername, original.xtreamUsername);
        QCOMPARE(changed.serverId, original.serverId);
    }

    // The quoted name exercises escaping through the map form. sortHint is set but has no key of
    // its own, so it is lost on the round trip.
    void channelMapForm() {
        ChannelItem c;
        c.id = QStringLiteral("c1");
        c.playlistId = QStringLiteral("p1");
        c.name = QStringLiteral("Episode \"1\"");
        c.category = ContentCategory::series;
        c.seriesId = QStringLiteral("s1");
        c.season = 1;
        c.episode = 3;
        c.sortHint = 40;
        c.groupOrder = 2;
        const MapForm form = c.toJson();
        QCOMPARE(keysOf(form), (QStringList{"id", "playlist_id", "name", "logo_url", "stream_url",
                                            "category", "group_name", "series_id", "series_title",
                                            "season", "episode", "stream_id", "group_order"}));
        // The category is written as its lower-case enumerator name.
        QCOMPARE(toVariantMap(form).value("category").toString(), QStringLiteral("series"));
        ChannelItem back = ChannelItem::fromJson(toVariantMap(form));
        QVERIFY(!back.sortHint);  // not part of the map form
        // sortHint is restored by hand because the map form does not carry it. Without this line
        // the equality check would fail on that field alone.
        back.sortHint = 40;
        QCOMPARE(back, c);
    }

    // Only exact lower-case names are recognised. Unknown names, capitals and null all become
    // live.
    void channelCategories_data() {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<ContentCategory>("expected");
        QTest::newRow("live") << QVariant("live") << ContentCategory::live;
        QTest::newRow("movie") << QVariant("movie") << ContentCategory::movie;
        QTest::newRow("series") << QVariant("series") << ContentCategory::series;
        QTest::newRow("episode") << QVariant("episode") << ContentCategory::episode;
        QTest::newRow("radio") << QVariant("radio") << ContentCategory::live;
        QTest::newRow("capitals") << QVariant("Movie") << ContentCategory::live;
        QTest::newRow("null") << QVariant() << ContentCategory::live;
    }

    void channelCategories() {
        QFETCH(QVariant, text);
        QFETCH(ContentCategory, expected);
        QVariantMap row = channelRow();
        row["category"] = text;
        QCOMPARE(ChannelItem::fromJson(row).category, expected);
    }

    // A season stored as qint64 reads as an int. Missing optional keys read as empty. Each of the
    // four required keys makes fromJson throw when it is removed.
    void channelRows() {
        const ChannelItem c = ChannelItem::fromJson(channelRow());
        QCOMPARE(c.season, std::optional<int>(2));
        QVERIFY(!c.episode);
        QCOMPARE(c.logoUrl, std::optional<QString>());
        QVERIFY(!c.sortHint);  // "sort_order" of the row is ignored
        for (const char* key : {"id", "playlist_id", "name", "stream_url"}) {
            QVariantMap row = channelRow();
            row.remove(key);
            QVERIFY_THROWS_EXCEPTION(Error, ChannelItem::fromJson(row));
        }
    }

    // A title that is blank after trimming, or missing, is replaced by series_id ("s-42"). A title
    // that is not blank is kept with its surrounding spaces.
    void seriesRows_data() {
        QTest::addColumn<QVariant>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title") << QVariant("Dark") << "Dark";
        QTest::newRow("blank title") << QVariant("  \t") << "s-42";
        QTest::newRow("no title") << QVariant() << "s-42";
        QTest::newRow("title kept untrimmed") << QVariant(" Dark ") << " Dark ";
    }

    void seriesRows() {
        QFETCH(QVariant, title);
        QFETCH(QString, expected);
        const QVariantMap row{{"series_id", "s-42"}, {"title", title},
                              {"poster", "p.jpg"},   {"group_name", QVariant()},
                              {"playlist_id", "p1"}, {"n", 3}};
        // The row also holds an extra key "n", which the test expects to be ignored. The final
        // check shows that a row without series_id is refused.
        const SeriesItem s = SeriesItem::fromRow(row);
        QCOMPARE(s.seriesId, QStringLiteral("s-42"));
        QCOMPARE(s.title, expected);
        QCOMPARE(s.poster, std::optional<QString>("p.jpg"));
        QCOMPARE(s.groupName, std::optional<QString>());
        QCOMPARE(s.playlistId, std::optional<QString>("p1"));
        QVERIFY_THROWS_EXCEPTION(Error, SeriesItem::fromRow({{"title", "x"}}));
    }

    // progress counts as success and also reports progress. An error carries a message but no
    // count.
    void refreshResults() {
        const auto success = PlaylistRefreshResult::success(12);
        QVERIFY(success.isSuccess() && !success.isProgress());
        QCOMPARE(success.count(), std::optional<int>(12));
        const auto progress = PlaylistRefreshResult::progress(5);
        QVERIFY(progress.isSuccess() && progress.isProgress());
        QCOMPARE(progress.count(), std::optional<int>(5));
        const auto error = PlaylistRefreshResult::error(QStringLiteral("boom"));
        QVERIFY(!error.isSuccess() && !error.isProgress());
        QVERIFY(!error.count());
        QCOMPARE(error.message(), std::optional<QString>("boom"));
    }

    // Each name must be "Playlist " followed by exactly four digits, so every value must lie
    // between 1000 and 9999.
    void randomNames() {
        static const QRegularExpression form(QStringLiteral("^Playlist (\\d{4})$"));
        int lowest = 10000, highest = 0;
        for (int i = 0; i < 20000; ++i) {
            const auto match = form.match(randomPlaylistName());
            QVERIFY(match.hasMatch());
            const int n = match.captured(1).toInt();
            lowest = qMin(lowest, n);
            highest = qMax(highest, n);
        }
        // If draws are uniform, one draw lands in 1000..1099 with chance 100/9000, or 1/90.
        // Missing that band in all 20000 draws has chance (89/90)^20000, about e^-222, so this
        // check should not fail by chance.
        QVERIFY(lowest >= 1000 && highest <= 9999);
        // 20000 even draws over 9000 numbers reach both ends' neighbourhoods.
        QVERIFY(lowest < 1100 && highest > 9900);
    }

    // enumName returns the enumerator's identifier and enumIndex returns its position.
    // enumFromName matches case-sensitively, and "Rail" and "bogus" fall back to
    // HomeLayout::classic and AutoUpdateInterval::everyDay.
    void enumerations() {
        QCOMPARE(enumName(ContentSortOrder::recentlyAdded), QStringLiteral("recentlyAdded"));
        QCOMPARE(enumIndex(AutoUpdateInterval::after2Days), 3);
        QCOMPARE(enumFromName<HomeLayout>("rail"), HomeLayout::rail);
        QCOMPARE(enumFromName<HomeLayout>("Rail"), HomeLayout::classic);
        QCOMPARE(enumFromName<AutoUpdateInterval>("bogus"), AutoUpdateInterval::everyDay);
        QCOMPARE(enumFromName<ContentLayout>("list"), ContentLayout::list);
        QCOMPARE(enumFromName<ContentSortOrder>("nameAsc"), ContentSortOrder::nameAsc);
    }
};

STELLACAST_TEST_MAIN(TestDomainRecords)
#include "test_domain_records.moc"
