/*
 * Tests PlaylistParserService's Xtream fetches of movie details, series details and series
 * episodes against FixtureXtreamServer, and its M3U episode scan over a cached playlist file. Each
 * test sets the fixture's answer for one action, runs a single fetch and compares the parsed
 * fields, including how malformed or failing answers turn into empty results, missing details or
 * failure messages. writeCache places a body at the path PlaylistParserService::m3uCachePath
 * gives. The M3U tests read that cached file through m3uPlaylist's id. Dates are checked in New
 * York time to catch UTC formatting.
 */
#include <QFile>
#include <ctime>

#include "fixture_xtream_server.h"
#include "test_main.h"
#include "xtream_test_support.h"

using namespace stellacast;
using namespace stellacast::test;

namespace {

// Passes a poster URL and the group "Crime" along with series 301; entries whose info has no image
// fall back to that poster.
QList<ChannelItem> episodes(PlaylistParserService& service, const QString& host) {
    return awaitTask(service.fetchXtreamSeriesEpisodes(
        QStringLiteral("http://img.example/poster.jpg"), QStringLiteral("Crime"),
        xtreamPlaylist(host + "/"), QStringLiteral("301"), QStringLiteral("Harbour Watch")));
}

void writeCache(const QString& playlistId, const QByteArray& body) {
    // mkpath creates the cache folder on a fresh run, and Truncate replaces any earlier body. A
    // failed open records the failure and returns from this helper only.
    QFile file(PlaylistParserService::m3uCachePath(playlistId));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body);
}

Playlist m3uPlaylist(const QString& id) {
    Playlist playlist;
    playlist.id = id;
    playlist.type = PlaylistType::m3u;
    playlist.m3uUrl = QStringLiteral("http://127.0.0.1:1/list.m3u");
    return playlist;
}

}  // namespace

class TestXtreamDetails : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Dates are written in local time: a zone far from UTC shows whether they are.
        qputenv("TZ", "America/New_York");
        tzset();
    }

    void episodesOfTheSampleSeries() {
        FixtureXtreamServer server;
        server.setSample("get_series_info", "series_info.json");
        PlaylistParserService service;
        const auto list = episodes(service, server.host());
        QCOMPARE(list.size(), 4);  // the one without "id" is left out
        // The password sits in the stream path as written, spaces and slashes included.
        const QString prefix = server.host() + "/series/demo/p4ss w/rd&=x/";

        QCOMPARE(list[0].id, QStringLiteral("xt_ep_4001"));
        QCOMPARE(list[0].name, QStringLiteral("Harbour Watch - S01E01 - Pilot"));
        QCOMPARE(list[0].streamUrl, prefix + "4001.mkv");
        QCOMPARE(list[0].logoUrl, QStringLiteral("http://img.example/e1.jpg"));
        QCOMPARE(list[0].season, 1);
        QCOMPARE(list[0].episode, 1);
        QCOMPARE(list[0].category, ContentCategory::series);
        QCOMPARE(list[0].groupName, QStringLiteral("Crime"));
        QCOMPARE(list[0].seriesId, QStringLiteral("301"));
        QCOMPARE(list[0].seriesTitle, QStringLiteral("Harbour Watch"));

        QCOMPARE(list[1].episode, 2);                                                // "2" as text
        QCOMPARE(list[1].logoUrl, QStringLiteral("http://img.example/poster.jpg"));  // info {}
        QCOMPARE(list[1].streamUrl, prefix + "4002.mp4");

        QCOMPARE(list[2].name, QStringLiteral("Harbour Watch - S2E3"));
        QCOMPARE(list[2].season, 2);
        QCOMPARE(list[2].streamUrl, prefix + "4003.mp4");  // no container_extension

        QCOMPARE(list[3].season, 1);   // "specials" is no number
        QCOMPARE(list[3].episode, 0);  // "x" is no number
        QCOMPARE(list[3].logoUrl, QStringLiteral("http://img.example/poster.jpg"));

        // In the query, the space is encoded as '+', '/' as %2F, '&' as %26 and '=' as %3D, so the
        // password cannot split into extra query items.
        const auto query = server.apiRequests().last();
        QCOMPARE(query.toString(QUrl::FullyEncoded),
                 QStringLiteral("username=demo&password=p4ss+w%2Frd%26%3Dx&action=get_series_info"
                                "&series_id=301"));
    }

    void episodesOfBadAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        // Each malformed body yields an empty episode list, not a failure.
        QTest::newRow("episodes as array") << j("{'episodes':[[{'id':'1'}]]}");
        QTest::newRow("no episodes") << j("{'info':{}}");
        QTest::newRow("info not an object")
            << j("{'episodes':{'1':[{'id':'1','title':'A'},{'id':'2','info':'x'}]}}");
        QTest::newRow("season not an array") << j("{'episodes':{'1':{'id':'1'}}}");
        QTest::newRow("body an array") << j("[{'episodes':{}}]");
        QTest::newRow("html") << QByteArray("<html></html>");
        QTest::newRow("truncated") << j("{'episodes':{'1':[{'id':'1'");
    }
    void episodesOfBadAnswers() {
        QFETCH(QByteArray, body);
        FixtureXtreamServer server;
        server.setJson("get_series_info", body);
        PlaylistParserService service;
        QCOMPARE(episodes(service, server.host()).size(), 0);
    }

    // A request that fails is a failure, not a series without episodes; the message never
    // carries the account's address or password.
    void episodesOfAFailedRequest_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("unreachable") << 0;
        QTest::newRow("error status") << 503;
        QTest::newRow("not found") << 404;
    }
    void episodesOfAFailedRequest() {
        QFETCH(int, status);
        FixtureXtreamServer server;
        server.setJson("get_series_info", j("{'error':'busy'}"), status);
        // The "unreachable" row points at port 1 on localhost; the other rows get the error body
        // back with the given status.
        const QString host = status == 0 ? QStringLiteral("http://127.0.0.1:1") : server.host();
        PlaylistParserService service;
        const auto failure = failureOf(service.fetchXtreamSeriesEpisodes(
            {}, {}, xtreamPlaylist(host), QStringLiteral("301"), QStringLiteral("Harbour Watch")));
        QVERIFY(failure);
        // The message must be non-empty and contain neither part of the password nor the host
        // address.
        QVERIFY2(
            !failure->isEmpty() && !failure->contains("p4ss") && !failure->contains("127.0.0.1"),
            qPrintable(*failure));
    }

    void movieDetails_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<double>>("rating");
        QTest::addColumn<QStringList>("cast");
        QTest::addColumn<std::optional<QString>>("backdrop");
        QTest::addColumn<std::optional<QString>>("added");
        using R = std::optional<double>;
        using T = std::optional<QString>;
        QTest::newRow("sample") << xtreamSample("vod_info.json") << R(7.4)
                                << QStringList{"Mia Ross", "Tom Hale"}
                                << T("http://img.example/heist_big.jpg") << T("04/03/2021");
        // The blank rating is skipped and rating_5based gives 3.7.
        QTest::newRow("rating falls through a blank")
            << j("{'info':{'rating':' ','rating_5based':3.7}}") << R(3.7) << QStringList() << T()
            << T();
        // The first non-blank rating, 'n/a', is no number, so no rating results, even though
        // rating_5based holds 3.7.
        QTest::newRow("first non-blank rating is no number")
            << j("{'info':{'rating':'n/a','rating_5based':3.7,'plot':'P'}}") << R() << QStringList()
            << T() << T();
        // The cast is split on commas, each name is trimmed and empty pieces are dropped.
        QTest::newRow("cast split and trimmed")
            << j("{'info':{'cast':' Ann Lee,  Bo Chen ,, Cy Dunn ,'}}") << R()
            << QStringList{"Ann Lee", "Bo Chen", "Cy Dunn"} << T() << T();
        QTest::newRow("backdrop text") << j("{'backdrop_path':'  http://b/1.jpg ','cover':'c'}")
                                       << R() << QStringList() << T("http://b/1.jpg") << T();
        QTest::newRow("backdrop array") << j("{'backdrop_path':['http://b/2.jpg'],'cover':'c'}")
                                        << R() << QStringList() << T("http://b/2.jpg") << T();
        // A blank backdrop and an empty cover_big are passed over, and movie_image 'm' is taken
        // before cover 'c'.
        QTest::newRow("blank backdrop uses covers")
            << j("{'backdrop_path':'  ','cover_big':'','movie_image':'m','cover':'c'}") << R()
            << QStringList() << T("m") << T();
        // 0 gives no date. 86400 is 00:00 UTC on 2 Jan 1970, which is 19:00 on 1 Jan in New York,
        // so "01/01/1970" shows the date is local.
        QTest::newRow("added zero")
            << j("{'movie_data':{'added':0}}") << R() << QStringList() << T() << T();
        QTest::newRow("added as number") << j("{'movie_data':{'added':86400}}") << R()
                                         << QStringList() << T() << T("01/01/1970");
        // With info null, fields are read from the top level of the body.
        QTest::newRow("info null is the body")
            << j("{'info':null,'rating':'5'}") << R(5.0) << QStringList() << T() << T();
    }
    void movieDetails() {
        QFETCH(QByteArray, body);
        QFETCH(std::optional<double>, rating);
        QFETCH(QStringList, cast);
        QFETCH(std::optional<QString>, backdrop);
        QFETCH(std::optional<QString>, added);
        FixtureXtreamServer server;
        server.setJson("get_vod_info", body);
        PlaylistParserService service;
        const auto details = awaitTask(
            service.fetchXtreamVodDetails(xtreamPlaylist(server.host()), QStringLiteral("201")));
        QVERIFY(details);
        QCOMPARE(details->rating, rating);
        QCOMPARE(details->cast, cast);
        QCOMPARE(details->backdrop, backdrop);
        QCOMPARE(details->added, added);
        QCOMPARE(server.apiRequests().last().queryItemValue("vod_id"), QStringLiteral("201"));
    }

    void sampleMovieTexts() {
        FixtureXtreamServer server;
        server.setSample("get_vod_info", "vod_info.json");
        PlaylistParserService service;
        const auto details = awaitTask(
            service.fetchXtreamVodDetails(xtreamPlaylist(server.host()), QStringLiteral("201")));
        QVERIFY(details);
        QCOMPARE(details->plot, QStringLiteral("A careful plan."));  // blank "plot" skipped
        QCOMPARE(details->genre, QStringLiteral("Thriller"));
        QCOMPARE(details->releaseDate, QStringLiteral("2019-10-11"));
        QCOMPARE(details->duration, QStringLiteral("01:45:00"));
        QCOMPARE(details->trailer, std::nullopt);
    }

    void noDetails_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("body");
        // None of these bodies hold a details object, so each fetch must yield no details.
        QTest::newRow("movie info not an object") << "get_vod_info" << j("{'info':'x'}");
        QTest::newRow("movie body an array") << "get_vod_info" << j("[{}]");
        QTest::newRow("movie html") << "get_vod_info" << QByteArray("<html/>");
        QTest::newRow("series without info") << "get_series_info" << j("{'episodes':{}}");
        QTest::newRow("series info an array") << "get_series_info" << j("{'info':[]}");
        // 10000 levels of nesting must also give no details.
        QTest::newRow("series deeply nested")
            << "get_series_info" << QByteArray(10000, '[') + QByteArray(10000, ']');
    }
    void noDetails() {
        QFETCH(QString, action);
        QFETCH(QByteArray, body);
        FixtureXtreamServer server;
        server.setJson(action, body);
        PlaylistParserService service;
        const Playlist playlist = xtreamPlaylist(server.host());
        const auto details =
            action == "get_vod_info"
                ? awaitTask(service.fetchXtreamVodDetails(playlist, QStringLiteral("1")))
                : awaitTask(service.fetchXtreamSeriesDetails(playlist, QStringLiteral("1")));
        QCOMPARE(details.has_value(), false);
    }

    void seriesDetailsFromTheSample() {
        FixtureXtreamServer server;
        server.setSample("get_series_info", "series_info.json");
        PlaylistParserService service;
        const auto details = awaitTask(
            service.fetchXtreamSeriesDetails(xtreamPlaylist(server.host()), QStringLiteral("301")));
        QVERIFY(details);
        QCOMPARE(details->rating, 4.1);
        QCOMPARE(details->cast, (QStringList{"Ann Lee", "Bo Chen", "Cy Dunn"}));
        QCOMPARE(details->backdrop, QStringLiteral("http://img.example/harbour_bd.jpg"));
        QCOMPARE(details->trailer, QStringLiteral("dQw4w9WgXcQ"));
        QCOMPARE(details->releaseDate, QStringLiteral("2021-03-05"));
    }

    // The scan reads the cached file with the parse's own rules: names as in the file, markers
    // classified, pending values cleared after every address line.
    void m3uEpisodesInFileOrder() {
        // Five entries: "Other" and "Dark News" have to be dropped, the third entry has an empty
        // logo and takes its group from #EXTGRP, and the last one ends its lines with CRLF.
        writeCache("m3u1",
                   "#EXTM3U\n"
                   "#EXTINF:-1 tvg-logo=\"http://l/1.png\" group-title=\"Shows\",Dark S01E02\n"
                   "http://h/series/2.mkv\n"
                   "#EXTINF:-1,Other S01E01\nhttp://h/series/9.mkv\n"
                   "#EXTINF:-1 tvg-logo=\"\",Dark S01E01\n#EXTGRP:Later\nhttp://h/series/1.mkv\n"
                   "#EXTINF:-1,Dark News\nhttp://h/live/1.ts\n"
                   "#EXTINF:-1,Dark S02E01\r\nhttp://h/series/3.mkv\r\n");
        PlaylistParserService service;
        const auto list =
            awaitTask(service.fetchM3uSeriesEpisodes(m3uPlaylist("m3u1"), QStringLiteral("Dark")));
        // The three Dark episodes come out in file order: S01E02, S01E01, S02E01.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].name, QStringLiteral("Dark S01E02"));
        QCOMPARE(list[0].season, 1);
        QCOMPARE(list[0].episode, 2);
        QCOMPARE(list[0].logoUrl, QStringLiteral("http://l/1.png"));
        QCOMPARE(list[0].groupName, QStringLiteral("Shows"));
        QCOMPARE(list[0].streamUrl, QStringLiteral("http://h/series/2.mkv"));
        QCOMPARE(list[0].seriesId, QStringLiteral("Dark"));
        // Ids start with the playlist id and end with the entry's position in the result.
        QVERIFY(list[0].id.startsWith("m3u1_"));
        QVERIFY(list[0].id.endsWith("_0"));
        QVERIFY(list[2].id.endsWith("_2"));
        QCOMPARE(list[1].logoUrl, std::nullopt);  // empty logo becomes none
        // The #EXTGRP line sets the group of the entry that follows.
        QCOMPARE(list[1].groupName, QStringLiteral("Later"));
        QCOMPARE(list[1].episode, 1);
        // The entry with CRLF line endings still parses as season 2.
        QCOMPARE(list[2].season, 2);
    }

    void m3uEpisodesOfANeverDownloadedPlaylist() {
        PlaylistParserService service;
        // With no cache file for the playlist, the scan returns an empty list.
        QCOMPARE(
            awaitTask(service.fetchM3uSeriesEpisodes(m3uPlaylist("never"), QStringLiteral("Dark")))
                .size(),
            0);
    }
};

STELLACAST_TEST_MAIN(TestXtreamDetails)
#include "test_xtream_details.moc"
