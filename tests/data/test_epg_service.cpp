/*
 * Tests EpgService's short-guide fetch against a fixture Xtream server, along with the text and
 * time parsing it relies on. Guide wraps the service with a clock that the test moves by hand.
 * Cache lifetimes are checked by advancing now and counting the server's API requests: 180 s for
 * answers and 30 s for failures. The data-driven pairs (shapes, texts, times) run body, text and
 * time variants through one check each. The last test covers EpgProgram's progress and on-air
 * rules.
 */
#include "data/services/epg_service.h"
#include "data/services/xtream/epg_listing.h"
#include "fixture_xtream_server.h"
#include "test_main.h"
#include "xtream_test_support.h"

using namespace stellacast;
using namespace stellacast::test;

namespace {

// Converts to UTC so that comparisons with the service's times match both the instant and the time
// spec.
QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// The default stream id 101 is the stream_id expected in the request path. Passing std::nullopt
// gives a channel the service will not ask about.
ChannelItem channel(std::optional<QString> streamId = QStringLiteral("101")) {
    ChannelItem item;
    item.id = QStringLiteral("c1");
    item.name = QStringLiteral("News 24");
    item.streamId = std::move(streamId);
    return item;
}

// A service whose clock the test sets.
struct Guide {
    EpgService service;
    // At 21:30 UTC the sample's Late News is on air, so now-playing finds it without moving the
    // clock.
    QDateTime now = utc("2024-05-01T21:30:00Z");
    Guide() {
        // The lambda captures this, so a Guide must stay where it was built. A copy or move would
        // leave the service reading the old object's now.
        service.setClock([this] { return now; });
    }
    QList<EpgProgram> fetch(const Playlist& playlist, int limit = 10,
                            const ChannelItem& item = channel()) {
        return awaitTask(service.fetchShortEpg(playlist, item, limit));
    }
};

}  // namespace

class TestEpgService : public QObject {
    Q_OBJECT

private slots:
    void readsTheSampleGuide() {
        FixtureXtreamServer server;
        server.setSample("get_short_epg", "short_epg.json");
        Guide guide;
        // Even with a leading space and a trailing slash around the host, the request still
        // reaches a single /player_api.php path, as the request check below proves.
        const auto list = guide.fetch(xtreamPlaylist(" " + server.host() + "/"));
        QCOMPARE(list.size(), 3);  // the listing without times is dropped
        QCOMPARE(list[0].title, QStringLiteral("Evening News"));
        QCOMPARE(list[0].description, std::nullopt);
        QCOMPARE(list[0].start, utc("2024-05-01T20:00:00Z"));  // timestamp 0: the text counts
        QCOMPARE(list[0].end, utc("2024-05-01T21:00:00Z"));
        QCOMPARE(list[1].title, QStringLiteral("Late News"));
        QCOMPARE(list[1].description, QStringLiteral("The day in review."));
        // 1714597200 is 3600 s after the 1714593600 that times_data maps to 20:00 UTC, so Late
        // News starts at 21:00.
        QCOMPARE(list[1].start, QDateTime::fromSecsSinceEpoch(1714597200, Qt::UTC));
        QCOMPARE(list[2].title, QStringLiteral("Plain Title!"));
        QCOMPARE(list[2].end, utc("2024-05-01T23:30:00Z"));

        const auto requests = server.http().requests();
        QCOMPARE(requests.size(), 1);
        // The playlist's credentials go into the query with reserved characters percent-encoded,
        // followed by the action, the channel's stream id and the requested limit.
        QCOMPARE(requests[0].path,
                 QByteArray("/player_api.php?username=demo&password=p4ss+w%2Frd"
                            "%26%3Dx&action=get_short_epg&stream_id=101&limit=10"));
        QVERIFY(!requests[0].headers.value("user-agent").contains("Stellacast"));
    }

    // After 179 s the first answer still serves another fetch with a different limit and a
    // now-playing lookup. After 181 s it has expired, and the fresh request carries the new limit.
    void answersAreKeptFor180Seconds() {
        FixtureXtreamServer server;
        server.setSample("get_short_epg", "short_epg.json");
        Guide guide;
        const Playlist playlist = xtreamPlaylist(server.host());
        QCOMPARE(guide.fetch(playlist, 10).size(), 3);
        guide.now = guide.now.addSecs(179);
        QCOMPARE(guide.fetch(playlist, 4).size(), 3);  // the limit is not part of the key
        // Now-playing reads the same cached entry. The clock stands at 21:32:59, inside Late News,
        // and the request count stays at 1.
        QCOMPARE(awaitTask(guide.service.fetchNowPlaying(playlist, channel()))->title,
                 QStringLiteral("Late News"));  // 21:33
        QCOMPARE(server.apiRequests().size(), 1);
        guide.now = guide.now.addSecs(2);
        QCOMPARE(guide.fetch(playlist, 4).size(), 3);
        QCOMPARE(server.apiRequests().size(), 2);
        QCOMPARE(server.apiRequests().last().queryItemValue("limit"), QStringLiteral("4"));
        // Another channel is another key.
        guide.fetch(playlist, 10, channel(QStringLiteral("102")));
        QCOMPARE(server.apiRequests().size(), 3);
    }

    // A 500 answer is cached as an empty result. At 29 s the fixture already serves the sample,
    // but no request is made; at 31 s the service asks again and gets three programmes.
    void failuresAreRememberedFor30Seconds() {
        FixtureXtreamServer server;
        server.setAnswer("get_short_epg", {500, "down"});
        Guide guide;
        const Playlist playlist = xtreamPlaylist(server.host());
        QCOMPARE(guide.fetch(playlist).size(), 0);
        guide.now = guide.now.addSecs(29);
        server.setSample("get_short_epg", "short_epg.json");
        QCOMPARE(guide.fetch(playlist).size(), 0);
        QCOMPARE(server.apiRequests().size(), 1);
        guide.now = guide.now.addSecs(2);
        QCOMPARE(guide.fetch(playlist).size(), 3);
        QCOMPARE(server.apiRequests().size(), 2);
    }

    void shapes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("programmes");
        QTest::addColumn<bool>("failure");  // remembered for 30 s instead of 180 s
        QTest::newRow("bare array")
            << j("[{'start':'2024-05-01 20:00:00','end':'2024-05-01 21:00:00','title':'QQ=='}]")
            << 1 << false;
        // A missing or null epg_listings is an empty but valid answer. A text, a bare number, HTML
        // and nesting 10000 deep all count as failures.
        QTest::newRow("object without listings") << j("{'x':1}") << 0 << false;
        QTest::newRow("listings null") << j("{'epg_listings':null}") << 0 << false;
        QTest::newRow("listings a text") << j("{'epg_listings':'none'}") << 0 << true;
        QTest::newRow("a number") << QByteArray("42") << 0 << true;
        QTest::newRow("html") << QByteArray("<html/>") << 0 << true;
        QTest::newRow("deep") << QByteArray(10000, '[') + QByteArray(10000, ']') << 0 << true;
        // Non-object entries and an entry whose start cannot be read are dropped without failing
        // the answer. The kept entry has one timestamp as a string, one as a number, and no title.
        QTest::newRow("bad elements dropped")
            << j("[null,1,'x',{'start':'nope','end':'2024-05-01 21:00:00'},"
                 "{'start_timestamp':'1714593600','stop_timestamp':1714597200}]")
            << 1 << false;
    }
    void shapes() {
        QFETCH(QByteArray, body);
        QFETCH(int, programmes);
        QFETCH(bool, failure);
        FixtureXtreamServer server;
        server.setJson("get_short_epg", body);
        Guide guide;
        const Playlist playlist = xtreamPlaylist(server.host());
        QCOMPARE(guide.fetch(playlist).size(), programmes);
        guide.now = guide.now.addSecs(60);
        guide.fetch(playlist);
        // The 60 s step lies between the two cache lifetimes: a failure has expired and is
        // requested again, while a valid answer has not.
        QCOMPARE(server.apiRequests().size(), failure ? 2 : 1);
    }

    // Neither an M3U playlist nor a channel without a stream id leads to any request. The fetch
    // yields an empty list and now-playing yields nullopt.
    void noGuideWithoutAnXtreamChannel() {
        FixtureXtreamServer server;
        Guide guide;
        Playlist m3u = xtreamPlaylist(server.host());
        m3u.type = PlaylistType::m3u;
        QCOMPARE(guide.fetch(m3u).size(), 0);
        QCOMPARE(guide.fetch(xtreamPlaylist(server.host()), 10, channel(std::nullopt)).size(), 0);
        QCOMPARE(server.apiRequests().size(), 0);
        QCOMPARE(awaitTask(guide.service.fetchNowPlaying(m3u, channel())), std::nullopt);
    }

    void nowPlayingAsksForFour() {
        FixtureXtreamServer server;
        server.setSample("get_short_epg", "short_epg.json");
        Guide guide;
        const Playlist playlist = xtreamPlaylist(server.host());
        const auto now = awaitTask(guide.service.fetchNowPlaying(playlist, channel()));
        QVERIFY(now);
        QCOMPARE(now->title, QStringLiteral("Late News"));
        QCOMPARE(server.apiRequests().last().queryItemValue("limit"), QStringLiteral("4"));
        // 23:30 is the end of the last sample programme, so nothing is on air because the end
        // instant does not count.
        guide.now = utc("2024-05-01T23:30:00Z");  // the end is no longer on air
        QCOMPARE(awaitTask(guide.service.fetchNowPlaying(playlist, channel())), std::nullopt);
    }

    void texts_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<QString>>("decoded");
        using T = std::optional<QString>;
        // A text is replaced by its base64 decoding only when the decoding is valid UTF-8;
        // otherwise the raw text is kept. Empty and missing texts both give nullopt.
        QTest::newRow("base64") << T("RXZlbmluZyBOZXdz") << T("Evening News");
        QTest::newRow("base64 of utf-8") << T("Q2Fmw6k=") << T("Caf\u00e9");
        QTest::newRow("not base64") << T("Plain Title!") << T("Plain Title!");
        QTest::newRow("base64 of bad utf-8") << T("/w==") << T("/w==");
        QTest::newRow("empty") << T("") << T();
        QTest::newRow("missing") << T() << T();
    }
    void texts() {
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<QString>, decoded);
        QCOMPARE(xtream::decodeGuideText(text), decoded);
    }

    void times_data() {
        QTest::addColumn<std::optional<QString>>("timestamp");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QDateTime>("time");  // invalid: none
        using T = std::optional<QString>;
        // A nonzero timestamp wins over the text, and a fraction is cut off (1714593600.9 gives
        // 20:00:00). Zero falls back to the trimmed text, read as UTC with a space or a T. A text
        // with an explicit offset, unreadable input or blank text gives nullopt.
        QTest::newRow("timestamp")
            << T("1714593600") << T("1999-01-01 00:00:00") << utc("2024-05-01T20:00:00Z");
        QTest::newRow("fractional timestamp")
            << T("1714593600.9") << T() << utc("2024-05-01T20:00:00Z");
        QTest::newRow("zero falls back")
            << T("0") << T(" 2024-05-01 20:00:00 ") << utc("2024-05-01T20:00:00Z");
        QTest::newRow("text with T")
            << T() << T("2024-05-01T20:00:00") << utc("2024-05-01T20:00:00Z");
        QTest::newRow("text with zone") << T() << T("2024-05-01T20:00:00+02:00") << QDateTime();
        QTest::newRow("garbage") << T("x") << T("tonight") << QDateTime();
        QTest::newRow("nothing") << T() << T("  ") << QDateTime();
    }
    void times() {
        QFETCH(std::optional<QString>, timestamp);
        QFETCH(std::optional<QString>, text);
        QFETCH(QDateTime, time);
        const auto read = xtream::guideTime(timestamp, text);
        if (!time.isValid()) {
            QCOMPARE(read, std::nullopt);
        } else {
            QVERIFY(read);
            QCOMPARE(*read, time);
            // The value must carry Qt::UTC as its spec, not only the right instant.
            QCOMPARE(read->timeSpec(), Qt::UTC);
        }
    }

    // Progress is elapsed time over duration, clamped to 0..1: 30 of 60 minutes gives 0.5, before
    // the start 0.0, after the end 1.0. isNow includes the start and excludes the end, and a
    // zero-length programme reports 0.0.
    void progressAndOnAir() {
        EpgProgram programme{
            QStringLiteral("A"), {}, utc("2024-05-01T20:00:00Z"), utc("2024-05-01T21:00:00Z")};
        QCOMPARE(programme.progress(utc("2024-05-01T20:30:00Z")), 0.5);
        QCOMPARE(programme.progress(utc("2024-05-01T19:00:00Z")), 0.0);
        QCOMPARE(programme.progress(utc("2024-05-01T22:00:00Z")), 1.0);
        QVERIFY(programme.isNow(utc("2024-05-01T20:00:00Z")));
        QVERIFY(!programme.isNow(utc("2024-05-01T21:00:00Z")));
        programme.end = programme.start;
        QCOMPARE(programme.progress(utc("2024-05-01T20:00:00Z")), 0.0);
    }
};

STELLACAST_TEST_MAIN(TestEpgService)
#include "test_epg_service.moc"
