/*
 * Starts the demo source as a separate process and checks, over real HTTP, what each of its
 * addresses answers: the M3U playlist as the CLI parses it, the player_api.php login, category,
 * list and info replies, stream and image files, range requests, live HLS timing and the request
 * log. initTestCase creates the shared DemoSourceProcess and cleanupTestCase destroys it, so every
 * test in between talks to that one server through m_demo->base(). The get helper turns an
 * asynchronous QNetworkAccessManager request into a blocking call that returns a Fetched snapshot,
 * and api and apiArray add the demo credentials and JSON array decoding on top of it. Two tests
 * start processes of their own: a second demo with a chosen password, and a demo aimed at the port
 * already taken.
 */
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "demo_source_process.h"
#include "test_main.h"

using stellacast::test::DemoSourceProcess;

namespace {

// Copy of one reply taken by get(): status is the HTTP code, 0 when the reply carried none, and -1
// when get() gave up after its timeout; headers are keyed by lower-cased name so lookups ignore
// case.
struct Fetched {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Lower-cases the asked name to match the keys get() stored, so header("Content-Range") finds
    // "content-range"; an absent header gives an empty QByteArray.
    QByteArray header(const char* name) const { return headers.value(QByteArray(name).toLower()); }
    QHash<QByteArray, QByteArray> headers;
};

// A body that is not valid JSON, or is an array, yields an empty object, so later value() lookups
// return undefined values and the comparisons fail instead of crashing.
QJsonObject objectOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}
// Same as objectOf for arrays: invalid JSON or an object body yields an empty array, which then
// fails any size check.
QJsonArray arrayOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).array();
}

// Decodes the whole buffer in one call and keeps only the decoder's error flag; the decoded text
// itself is thrown away.
bool isValidUtf8(const QByteArray& bytes) {
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

}  // namespace

// stellacast-demo, run as its own process: what the player reads from it, address by address.
class TestDemoSource : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSourceProcess> m_demo;
    // Shared by every request, including those sent to the second demo in the log test.
    QNetworkAccessManager m_network;

    // Blocks by running a local event loop that quits on either the reply finishing or 30 seconds
    // passing. Which signal fired does not matter: the reply's finished state decides, and an
    // unfinished reply is aborted and reported as status -1 with no body. The optional range is
    // sent verbatim as the Range header, e.g. "bytes=100-199".
    Fetched get(const QString& pathAndQuery, const QByteArray& range = {}) {
        QNetworkRequest request(QUrl(m_demo->base() + pathAndQuery));
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("DemoSourceTest/1.0"));
        // An empty range sends no Range header, so the server answers with the whole resource.
        if (!range.isEmpty()) request.setRawHeader("Range", range);
        QNetworkReply* reply = m_network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Keeps a server that never answers from hanging the test; the loop is the timer's
        // context, so the call is dropped once the loop is destroyed.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        Fetched result;
        // Checked after the loop because both quit paths land here, and a finished reply must
        // count as an answer even if the timer fired.
        if (!reply->isFinished()) {
            reply->abort();
            result.status = -1;
        } else {
            // The HTTP status, or 0 when the reply has none, as after a connection error.
            result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            result.error = reply->error();
            result.body = reply->readAll();
            // Names are lower-cased for Fetched::header; a name that appears twice keeps the value
            // inserted last.
            for (const auto& [name, value] : reply->rawHeaderPairs())
                result.headers.insert(name.toLower(), value);
        }
        // Everything the caller needs is already copied into result, so the reply is only
        // scheduled for deletion.
        reply->deleteLater();
        return result;
    }

    // Appends query straight after the demo credentials, so it must start with "&", e.g.
    // "&action=get_vod_info&vod_id=10001"; an empty query is the login call.
    Fetched api(const QString& query) {
        return get(QStringLiteral("/player_api.php?username=demo&password=demo") + query);
    }

    // Any non-200 answer becomes an empty array, so callers then fail on a size check rather than
    // on parsing.
    QJsonArray apiArray(const QString& action) {
        const Fetched fetched = api(QStringLiteral("&action=") + action);
        if (fetched.status != 200) return {};
        return arrayOf(fetched.body);
    }

private slots:
    // Starts the shared demo from the path the build defines; every test below relies on it
    // running.
    void initTestCase() {
        m_demo = std::make_unique<DemoSourceProcess>(QStringLiteral(STELLACAST_DEMO_PATH));
    }
    // Destroying the DemoSourceProcess ends the shared server after the last test.
    void cleanupTestCase() { m_demo.reset(); }

    // Runs the CLI's parse command on the demo's playlist address. The CLI prints one JSON record
    // per line; each record is counted by its category, while live group names and series titles
    // go into sets so distinct values can be counted.
    void m3uParsesIntoTheThreeSections() {
        QProcess cli;
        cli.start(QStringLiteral(STELLACAST_CLI_PATH),
                  {QStringLiteral("parse"), m_demo->base() + QStringLiteral("/playlist.m3u")});
        // Gives the CLI 60 seconds to download and parse the whole playlist.
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        QHash<QString, int> sections;
        QSet<QString> liveGroups;
        QSet<QString> seriesTitles;
        for (const QByteArray& line : cli.readAllStandardOutput().split('\n')) {
            // The output ends with a newline, so split leaves an empty last piece to skip.
            if (line.isEmpty()) continue;
            const QJsonObject record = objectOf(line);
            const QString category = record.value(QStringLiteral("category")).toString();
            ++sections[category];
            if (category == QLatin1String("live"))
                liveGroups.insert(record.value(QStringLiteral("group_name")).toString());
            if (category == QLatin1String("series"))
                seriesTitles.insert(record.value(QStringLiteral("series_title")).toString());
        }
        // Expected per-section counts: 600 live, 600 movie and 40 series records, with as many
        // distinct series titles as series records, and 12 live groups, one of them named in
        // several scripts.
        QCOMPARE(sections.value(QStringLiteral("live")), 600);
        QCOMPARE(sections.value(QStringLiteral("movie")), 600);
        QCOMPARE(sections.value(QStringLiteral("series")), 40);
        QCOMPARE(seriesTitles.size(), 40);
        QCOMPARE(liveGroups.size(), 12);
        QVERIFY(liveGroups.contains(QStringLiteral("XXX Adult")));
        QVERIFY(liveGroups.contains(QStringLiteral("International · العالم · Monde")));

        // About two thousand entries, the episodes carrying season-episode markers.
        const QByteArray playlist = get(QStringLiteral("/playlist.m3u")).body;
        // Counts raw #EXTINF tags in the playlist itself; the count only has to fall in a range,
        // and the failure message prints the actual value.
        const qsizetype entries = playlist.count("#EXTINF:");
        QVERIFY2(entries > 1900 && entries < 2200, QByteArray::number(entries));
        // Entry names end with the SxxEyy marker right before the line break, and two seasons of
        // the same series must both be present.
        QVERIFY(playlist.contains(",Coastal Precinct S01E01\n"));
        QVERIFY(playlist.contains(",Coastal Precinct S02E01\n"));
    }

    // Login is the bare player_api call carrying only the credentials.
    void loginAnswersTheAccountWithAnExpiryAYearAhead() {
        const QJsonObject login = objectOf(api(QString()).body);
        const QJsonObject user = login.value(QStringLiteral("user_info")).toObject();
        QCOMPARE(user.value(QStringLiteral("auth")).toInt(), 1);
        QCOMPARE(user.value(QStringLiteral("status")).toString(), QStringLiteral("Active"));
        // The account object must not echo the password back.
        QVERIFY(!user.contains(QStringLiteral("password")));
        // exp_date arrives as a string of seconds since the epoch; it must fall within one day of
        // now plus 365 days, which absorbs the time between the server answering and this line.
        const qint64 expiry = user.value(QStringLiteral("exp_date")).toString().toLongLong();
        const qint64 yearAhead = QDateTime::currentSecsSinceEpoch() + 365LL * 24 * 3600;
        QVERIFY2(qAbs(expiry - yearAhead) < 24 * 3600, QByteArray::number(expiry));
        QVERIFY(login.value(QStringLiteral("server_info")).isObject());
    }

    // Four refused requests: wrong password, wrong user, no credentials at all, and a list action
    // with a wrong password, which must be refused like a login rather than served.
    void otherCredentialsAreRefused_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("wrong password") << QStringLiteral("username=demo&password=nope");
        QTest::newRow("wrong user") << QStringLiteral("username=other&password=demo");
        QTest::newRow("none") << QString();
        QTest::newRow("list action")
            << QStringLiteral("username=demo&password=nope&action=get_live_streams");
    }
    void otherCredentialsAreRefused() {
        QFETCH(QString, query);
        const Fetched fetched = get(QStringLiteral("/player_api.php?") + query);
        // Refusal is not signalled by status: the server still answers 200.
        QCOMPARE(fetched.status, 200);
        // An object without "user_info": the player's login check reads it as refused.
        const QJsonDocument document = QJsonDocument::fromJson(fetched.body);
        QVERIFY(document.isObject());
        QVERIFY(!document.object().contains(QStringLiteral("user_info")));
    }

    // Each case pairs a category action with its list action and the expected counts. Every item's
    // num must run 1, 2, 3… in order, its id under idKey must be positive, and its category_id
    // must be one of the ids the category list returned.
    void categoriesAndStreamsHaveThePanelShapes() {
        struct Case {
            const char* categories;
            const char* streams;
            int categoryCount;
            int itemCount;
            const char* idKey;
        };
        const Case cases[] = {{"get_live_categories", "get_live_streams", 12, 600, "stream_id"},
                              {"get_vod_categories", "get_vod_streams", 8, 600, "stream_id"},
                              {"get_series_categories", "get_series", 5, 40, "series_id"}};
        for (const Case& c : cases) {
            const QJsonArray categories = apiArray(QLatin1String(c.categories));
            QCOMPARE(categories.size(), c.categoryCount);
            QSet<QString> ids;
            for (const QJsonValue& value : categories) {
                const QJsonObject category = value.toObject();
                QVERIFY(!category.value(QStringLiteral("category_name")).toString().isEmpty());
                ids.insert(category.value(QStringLiteral("category_id")).toString());
            }
            const QJsonArray items = apiArray(QLatin1String(c.streams));
            QCOMPARE(items.size(), c.itemCount);
            for (int i = 0; i < items.size(); ++i) {
                const QJsonObject item = items.at(i).toObject();
                // num is 1-based and follows array position: the tenth item, at index 9, has num
                // 10.
                QCOMPARE(item.value(QStringLiteral("num")).toInt(), i + 1);
                QVERIFY(item.value(QLatin1String(c.idKey)).toInt() > 0);
                QVERIFY(!item.value(QStringLiteral("name")).toString().isEmpty());
                // category_id is compared as a string because the ids were collected with
                // toString(); the failure message names the list action.
                QVERIFY2(ids.contains(item.value(QStringLiteral("category_id")).toString()),
                         c.streams);
            }
        }
        // The first movie and first channel are checked for fields the loop above skips: the
        // container extension and a logo address ending in the channel's image path.
        const QJsonObject movie = apiArray(QStringLiteral("get_vod_streams")).at(0).toObject();
        QCOMPARE(movie.value(QStringLiteral("container_extension")).toString(),
                 QStringLiteral("mkv"));
        const QJsonObject channel = apiArray(QStringLiteral("get_live_streams")).at(0).toObject();
        QVERIFY(channel.value(QStringLiteral("stream_icon"))
                    .toString()
                    .endsWith(QLatin1String("/images/logo/1.png")));
        // A category filter narrows the list the way panels do.
        const Fetched news = api(QStringLiteral("&action=get_live_streams&category_id=1"));
        // Filtering on category 1 must leave exactly 60 of the 600 live channels.
        QCOMPARE(arrayOf(news.body).size(), 60);
    }

    // Takes the first series' id from get_series, then checks get_series_info: details with a
    // plot, a cast, a positive rating and a backdrop address; an episodes object keyed by season
    // with one entry per seasons element; and a first episode in season one whose id plays.
    void seriesInfoHasSeasonsEpisodesAndDetails() {
        const QJsonObject first = apiArray(QStringLiteral("get_series")).at(0).toObject();
        const int seriesId = first.value(QStringLiteral("series_id")).toInt();
        const QJsonObject info = objectOf(
            api(QStringLiteral("&action=get_series_info&series_id=%1").arg(seriesId)).body);
        const QJsonObject details = info.value(QStringLiteral("info")).toObject();
        QVERIFY(!details.value(QStringLiteral("plot")).toString().isEmpty());
        // A comma shows the cast lists more than one name.
        QVERIFY(details.value(QStringLiteral("cast")).toString().contains(QLatin1Char(',')));
        // rating arrives as a string and is parsed here; a non-numeric string reads as 0 and
        // fails.
        QVERIFY(details.value(QStringLiteral("rating")).toString().toDouble() > 0);
        QVERIFY(details.value(QStringLiteral("backdrop_path"))
                    .toArray()
                    .at(0)
                    .toString()
                    .contains(QLatin1String("/images/backdrop/")));

        const QJsonObject episodes = info.value(QStringLiteral("episodes")).toObject();
        QVERIFY(episodes.size() >= 2);
        // The seasons array and the episodes object must agree in size, one entry per season.
        QCOMPARE(info.value(QStringLiteral("seasons")).toArray().size(), episodes.size());
        // Seasons are keyed by their number as a string, so season one is "1".
        const QJsonArray seasonOne = episodes.value(QStringLiteral("1")).toArray();
        QVERIFY(seasonOne.size() >= 6);
        const QJsonObject episode = seasonOne.at(0).toObject();
        QCOMPARE(episode.value(QStringLiteral("episode_num")).toInt(), 1);
        QVERIFY(
            episode.value(QStringLiteral("title")).toString().endsWith(QLatin1String("S01E01")));
        QCOMPARE(episode.value(QStringLiteral("container_extension")).toString(),
                 QStringLiteral("mkv"));
        QVERIFY(episode.value(QStringLiteral("info"))
                    .toObject()
                    .contains(QStringLiteral("movie_image")));
        const QString episodeId = episode.value(QStringLiteral("id")).toString();
        // The episode's string id goes into the series stream address with the demo credentials;
        // only the status is checked.
        QCOMPARE(get(QStringLiteral("/series/demo/demo/%1.mkv").arg(episodeId)).status, 200);

        // An unknown series answers empty lists, as panels do.
        const QJsonObject unknown =
            objectOf(api(QStringLiteral("&action=get_series_info&series_id=999999")).body);
        // For an unknown id, info comes back as a JSON array rather than an object, which
        // isArray() tells apart.
        QVERIFY(unknown.value(QStringLiteral("info")).isArray());
    }

    // Checks get_vod_info for movie 10001: a plot, a genre, at least three comma-separated cast
    // names, a rating of at least 5, exactly one backdrop, and an added time sent as a string of
    // seconds.
    void vodInfoHasDetailsAndAddedDate() {
        const QJsonObject info =
            objectOf(api(QStringLiteral("&action=get_vod_info&vod_id=10001")).body);
        const QJsonObject details = info.value(QStringLiteral("info")).toObject();
        QVERIFY(!details.value(QStringLiteral("plot")).toString().isEmpty());
        QVERIFY(!details.value(QStringLiteral("genre")).toString().isEmpty());
        QVERIFY(details.value(QStringLiteral("cast")).toString().split(QLatin1Char(',')).size() >=
                3);
        QVERIFY(details.value(QStringLiteral("rating")).toString().toDouble() >= 5.0);
        QVERIFY(details.value(QStringLiteral("backdrop_path")).toArray().size() == 1);
        const QJsonObject movieData = info.value(QStringLiteral("movie_data")).toObject();
        // Parsed from a string; a missing or non-numeric value reads as 0 and fails.
        QVERIFY(movieData.value(QStringLiteral("added")).toString().toLongLong() > 0);
    }

    // Asks for ten programmes of stream 3 and checks that they form an unbroken run starting with
    // the one on air: each stops after it starts, the first covers the current second, and each
    // later one starts exactly where the one before stopped.
    void shortGuideHasAProgrammeOnAirNow() {
        const Fetched fetched = api(QStringLiteral("&action=get_short_epg&stream_id=3&limit=10"));
        const QJsonArray listings =
            objectOf(fetched.body).value(QStringLiteral("epg_listings")).toArray();
        QCOMPARE(listings.size(), 10);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Only read from the second iteration on, after the first has set it.
        qint64 previousEnd = 0;
        for (int i = 0; i < listings.size(); ++i) {
            const QJsonObject listing = listings.at(i).toObject();
            const qint64 start =
                listing.value(QStringLiteral("start_timestamp")).toString().toLongLong();
            const qint64 stop =
                listing.value(QStringLiteral("stop_timestamp")).toString().toLongLong();
            QVERIFY(stop > start);
            // The interval is half-open: with start 1000 and stop 2800, now 1000 is inside it but
            // now 2800 already belongs to the next programme.
            if (i == 0)
                QVERIFY2(start <= now && now < stop, "the first programme is on air");
            else
                QCOMPARE(start, previousEnd);
            // This programme's stop becomes the required start of the next one.
            previousEnd = stop;
            // The text times are UTC and agree with the timestamps.
            QCOMPARE(QDateTime::fromString(
                         listing.value(QStringLiteral("start")).toString() + QStringLiteral("Z"),
                         QStringLiteral("yyyy-MM-dd HH:mm:sst"))
                         .toSecsSinceEpoch(),
                     start);
            // title and description are sent Base64-encoded; each must decode without error to
            // non-empty, valid UTF-8 text.
            for (const char* key : {"title", "description"}) {
                const auto decoded = QByteArray::fromBase64Encoding(
                    listing.value(QLatin1String(key)).toString().toLatin1(),
                    QByteArray::AbortOnBase64DecodingErrors);
                // decoded converts to true only when decoding succeeded;
                // AbortOnBase64DecodingErrors makes any invalid character a failure instead of
                // being skipped.
                QVERIFY2(decoded && !decoded.decoded.isEmpty() && isValidUtf8(decoded.decoded),
                         key);
            }
        }
        // Without a limit parameter the short guide returns four programmes.
        const QJsonArray defaultLimit =
            objectOf(api(QStringLiteral("&action=get_short_epg&stream_id=3")).body)
                .value(QStringLiteral("epg_listings"))
                .toArray();
        QCOMPARE(defaultLimit.size(), 4);
    }

    // Each row gives an address, the expected status and the bytes the body must start with; error
    // rows expect an empty prefix, which every body starts with, so for them only the status
    // counts. Rows cover both address forms, the credentials-in-path one and /play/<id>, for a
    // channel, a movie and an episode.
    void streamAddressesAnswerAsTheirEntryPlays_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("start");
        const QByteArray hls = "#EXTM3U";
        const QByteArray matroska = QByteArray::fromHex("1a45dfa3");
        QTest::newRow("xtream live") << QStringLiteral("/live/demo/demo/1.m3u8") << 200 << hls;
        QTest::newRow("xtream movie")
            << QStringLiteral("/movie/demo/demo/10001.mkv") << 200 << matroska;
        QTest::newRow("m3u live") << QStringLiteral("/play/1.m3u8") << 200 << hls;
        QTest::newRow("m3u movie") << QStringLiteral("/play/10001.mkv") << 200 << matroska;
        QTest::newRow("m3u episode") << QStringLiteral("/play/100001.mkv") << 200 << matroska;
        // A wrong password in the path answers 401, while the rows below answer 404: a broken
        // entry, a movie id asked for as a live channel, and an id that does not exist.
        QTest::newRow("wrong password")
            << QStringLiteral("/live/demo/nope/1.m3u8") << 401 << QByteArray();
        QTest::newRow("broken channel")
            << QStringLiteral("/live/demo/demo/60.m3u8") << 404 << QByteArray();
        QTest::newRow("broken movie") << QStringLiteral("/play/10075.mkv") << 404 << QByteArray();
        QTest::newRow("movie id as live")
            << QStringLiteral("/live/demo/demo/10001.m3u8") << 404 << QByteArray();
        QTest::newRow("unknown") << QStringLiteral("/play/424242.mkv") << 404 << QByteArray();
    }
    void streamAddressesAnswerAsTheirEntryPlays() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, start);
        const Fetched fetched = get(path);
        QCOMPARE(fetched.status, status);
        QVERIFY(fetched.body.startsWith(start));
    }

    // Compares a ranged request with the same bytes cut from the whole file. The range
    // bytes=100-199 includes both ends, so it must return 100 bytes from offset 100 with status
    // 206 and Content-Range "bytes 100-199/<total size>"; a start far past the end answers 416.
    void movieHonoursRangeRequests() {
        const Fetched whole = get(QStringLiteral("/movie/demo/demo/10001.mkv"));
        const Fetched part = get(QStringLiteral("/movie/demo/demo/10001.mkv"), "bytes=100-199");
        QCOMPARE(part.status, 206);
        QCOMPARE(part.body, whole.body.mid(100, 100));
        QCOMPARE(part.header("Content-Range"),
                 "bytes 100-199/" + QByteArray::number(whole.body.size()));
        QCOMPARE(get(QStringLiteral("/movie/demo/demo/10001.mkv"), "bytes=999999999-").status, 416);
    }

    // Reads the stalling channel directly instead of through get(), which would wait for a finish
    // that never comes. The first bytes must arrive within 20 seconds with status 200; 2 seconds
    // later the reply must still be open, having received at most 64 KiB.
    void stallingStreamSendsALittleThenNothing() {
        QNetworkReply* reply = m_network.get(
            QNetworkRequest(QUrl(m_demo->base() + QStringLiteral("/live/demo/demo/59.m3u8"))));
        QTRY_VERIFY_WITH_TIMEOUT(reply->bytesAvailable() > 0, 20000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QTest::qWait(2000);
        QVERIFY(!reply->isFinished());
        const qint64 received = reply->bytesAvailable();
        QVERIFY2(received <= 64 * 1024, QByteArray::number(received));
        // Abort closes the connection the server keeps open.
        reply->abort();
        reply->deleteLater();
    }

    // Polls the live playlist until its media sequence number rises above the first reading,
    // within 15 seconds, then checks that the playlist has no end tag and that its first segment
    // address serves a transport stream.
    void livePlaylistAdvancesWithTheClock() {
        static const QRegularExpression sequence(QStringLiteral("#EXT-X-MEDIA-SEQUENCE:(\\d+)"));
        auto firstSegment = [&] {
            const QString text = QString::fromUtf8(get(QStringLiteral("/play/1.m3u8")).body);
            // When the tag is missing, nothing is captured and toLongLong gives 0, which fails the
            // check below.
            return sequence.match(text).captured(1).toLongLong();
        };
        const qint64 before = firstSegment();
        QVERIFY(before > 0);
        QTRY_VERIFY_WITH_TIMEOUT(firstSegment() > before, 15000);

        const QString text = QString::fromUtf8(get(QStringLiteral("/play/1.m3u8")).body);
        QVERIFY(!text.contains(QLatin1String("#EXT-X-ENDLIST")));
        // MultilineOption lets ^ and $ match at each line break, so the first whole line holding
        // an http address ending in .ts is taken.
        static const QRegularExpression segmentLine(QStringLiteral("^http://\\S+\\.ts$"),
                                                    QRegularExpression::MultilineOption);
        const QString segment = segmentLine.match(text).captured(0);
        QVERIFY(!segment.isEmpty());
        // Assumes the segment address starts with m_demo->base(); cutting that prefix off leaves a
        // path such as /hls/7.ts for get().
        const Fetched ts = get(segment.mid(m_demo->base().size()));
        QCOMPARE(ts.status, 200);
        QVERIFY(ts.body.size() > 1000);
        QCOMPARE(ts.body.at(0), char(0x47));  // MPEG-TS sync byte
    }

    void liveLoopIsOneUnbrokenStreamAcrossItsTurns() {
        // Segments 4 to 8 span the turn from the loop's first pass to its second (6 segments
        // of 2 seconds); a second turn far along the clock shows the same.
        for (const qint64 first : {qint64(4), qint64(899999997)}) {
            // A fresh temporary directory per pass; it and the joined file are removed when the
            // pass ends.
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("joined.ts"));
            QFile joined(path);
            QVERIFY(joined.open(QIODevice::WriteOnly));
            // Concatenates five consecutive segments, first to first + 4, e.g. 4, 5, 6, 7 and 8 on
            // the first pass.
            for (qint64 n = first; n < first + 5; ++n) {
                const Fetched segment = get(QStringLiteral("/hls/%1.ts").arg(n));
                QCOMPARE(segment.status, 200);
                joined.write(segment.body);
            }
            joined.close();

            // ffprobe prints each packet's stream index and decoding timestamp as an "index,dts"
            // line; at warning level, anything it writes to stderr counts as a failure.
            QProcess probe;
            probe.start(QStringLiteral("ffprobe"),
                        {QStringLiteral("-v"), QStringLiteral("warning"),
                         QStringLiteral("-show_entries"), QStringLiteral("packet=stream_index,dts"),
                         QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
            QVERIFY(probe.waitForFinished(60000));
            QCOMPARE(probe.exitCode(), 0);
            // No continuity or timestamp complaint, and every stream's clock only moves on.
            const QByteArray warnings = probe.readAllStandardError();
            QVERIFY2(warnings.isEmpty(), warnings.constData());
            QHash<int, qint64> firstDts;
            QHash<int, qint64> lastDts;
            for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> fields = line.trimmed().split(',');
                // Skips blank lines and any line missing one of the two fields.
                if (fields.size() < 2) continue;
                const int stream = fields.at(0).toInt();
                const qint64 dts = fields.at(1).toLongLong();
                // Within each stream the dts must strictly increase; the first dts seen per stream
                // is kept for the span check below.
                if (lastDts.contains(stream))
                    QVERIFY2(dts > lastDts.value(stream), line.constData());
                else
                    firstDts.insert(stream, dts);
                lastDts.insert(stream, dts);
            }
            QCOMPARE(lastDts.size(), 2);  // picture and sound
            // Each stream must span more than nine seconds on the 90000-ticks-per-second
            // transport-stream clock, i.e. over 810000 ticks; five 2-second segments give about
            // ten.
            for (auto it = lastDts.cbegin(); it != lastDts.cend(); ++it)
                QVERIFY(it.value() - firstDts.value(it.key()) > 9 * 90000);
        }
    }

    // Each row names an image address and the pixel size its PNG must have: 256×256 logos, 400×600
    // posters and 960×540 backdrops.
    void picturesAreDeterministicPngs_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("logo") << QStringLiteral("/images/logo/1.png") << QSize(256, 256);
        QTest::newRow("rtl logo") << QStringLiteral("/images/logo/441.png") << QSize(256, 256);
        QTest::newRow("movie poster")
            << QStringLiteral("/images/poster/10001.png") << QSize(400, 600);
        QTest::newRow("series poster")
            << QStringLiteral("/images/poster/5001.png") << QSize(400, 600);
        QTest::newRow("backdrop") << QStringLiteral("/images/backdrop/10001.png")
                                  << QSize(960, 540);
    }
    // Fetches the image twice: the first reply must be a PNG of the expected size, and the second
    // must match it byte for byte, showing the image does not change between requests.
    void picturesAreDeterministicPngs() {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const Fetched first = get(path);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.header("Content-Type"), QByteArray("image/png"));
        QImage image;
        QVERIFY(image.loadFromData(first.body, "PNG"));
        QCOMPARE(image.size(), size);
        QCOMPARE(get(path).body, first.body);
    }

    void picturesOfUnknownEntriesAreMissing() {
        // A logo asked for by a movie id, a poster for an id that does not exist, and an image of
        // the cover kind all answer 404.
        QCOMPARE(get(QStringLiteral("/images/logo/10001.png")).status, 404);  // a movie
        QCOMPARE(get(QStringLiteral("/images/poster/424242.png")).status, 404);
        QCOMPARE(get(QStringLiteral("/images/cover/1.png")).status, 404);
    }

    // Starts a second demo with a password holding a space, a percent sign and a slash, sends five
    // requests carrying it percent-encoded in the query or path, then checks that the demo's
    // output logs each request with its agent but never the password.
    void requestLogNamesPathAndAgentWithoutCredentials() {
        const QString secret = QStringLiteral("Secr3t %41/Word");
        DemoSourceProcess demo(QStringLiteral(STELLACAST_DEMO_PATH),
                               {QStringLiteral("--password"), secret});
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        // The movie address also percent-encodes the characters '3' and 't', so its spelling of
        // the password differs from the others; hiding it must not depend on one particular
        // encoding.
        const QStringList paths{
            QStringLiteral("/player_api.php?username=demo&password=%1&action=get_live_categories")
                .arg(encoded),
            QStringLiteral("/player_api.php?password=%1&username=demo").arg(encoded),
            QStringLiteral("/live/demo/%1/1.m3u8").arg(encoded),
            QStringLiteral("/movie/demo/%1/10001.mkv")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(secret, {}, "3t"))),
            QStringLiteral("/series/demo/%1/100001.mkv").arg(encoded)};
        for (const QString& path : paths) {
            QNetworkRequest request(QUrl(demo.base() + path));
            request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("LogProbe/2.0"));
            QNetworkReply* reply = m_network.get(request);
            // Sent to this demo's own base, which get() cannot reach since it always uses the
            // shared demo.
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20000);
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            reply->deleteLater();
        }
        QByteArray log;
        // Waits until the output holds one entry per request, counted by the probe's agent string;
        // log keeps the last output read.
        QTRY_VERIFY_WITH_TIMEOUT((log = demo.output()).count("LogProbe/2.0") == paths.size(),
                                 10000);
        QVERIFY2(!log.contains(secret.toUtf8()), log.constData());
        QVERIFY(!log.contains("Secr3t"));
        // In stream paths the user and password segments are both masked, and the line carries
        // method, path, status and the quoted agent.
        QVERIFY(log.contains("GET /live/***/***/1.m3u8 200 \"LogProbe/2.0\""));
        QVERIFY(log.contains("password=***"));
    }

    // Launches a second demo on the shared demo's port with the same cache directory: it must exit
    // normally with code 1 within 20 seconds, print nothing on stdout, and say on stderr which
    // address is in use and mention the --port option.
    void secondDemoOnABusyPortFailsAtOnce() {
        QProcess second;
        second.start(QStringLiteral(STELLACAST_DEMO_PATH),
                     {QStringLiteral("--port"), QString::number(m_demo->port()),
                      QStringLiteral("--cache-dir"), DemoSourceProcess::cacheDir()});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        const QString message = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(message.contains(QStringLiteral("127.0.0.1:%1").arg(m_demo->port())),
                 qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("already in use")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("--port")), qPrintable(message));
        QVERIFY(second.readAllStandardOutput().isEmpty());
        // The first one still serves.
        QCOMPARE(get(QStringLiteral("/playlist.m3u")).status, 200);
    }
};

// Expands to the test program's entry point for this class; the include below supplies the
// meta-object code for the Q_OBJECT class defined in this source file.
STELLACAST_TEST_MAIN(TestDemoSource)
#include "test_demo_source.moc"
