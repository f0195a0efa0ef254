/*
 * Drives PlaylistParserService::fetchAndParse against a local fixture HTTP server. It checks batch
 * sizes and order, the final result, exact error texts, the cache file and its permissions,
 * request headers, compressed and chunked transfers, limits, timeouts and back-pressure. fetch()
 * connects a batch callback that records each batch into an Outcome, and wraps the task so an
 * Error ends up as a message. Each parse runs in an M3uWorker with its own thread;
 * verifyNoWorkerLeft requires the live worker count to be zero and the thread count to return to
 * the baseline taken in initTestCase. The last two slots drive M3uParseSession directly on a
 * temporary file through consumeSlowly.
 */
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTcpServer>

#include "await_task.h"
#include "core/utils/app_identity.h"
#include "core/utils/error.h"
#include "data/services/playlist_parser/m3u_parse_session.h"
#include "data/services/playlist_parser/m3u_worker.h"
#include "data/services/playlist_parser_service.h"
#include "fixture_http_server.h"
#include "test_main.h"

using namespace stellacast;
using test::FixtureHttpServer;
using test::FixtureResponse;

// Declared as metatypes so they can be QTest data columns and fetched with QFETCH.
Q_DECLARE_METATYPE(FixtureResponse)
Q_DECLARE_METATYPE(stellacast::M3uLimits)

namespace {

int threadCount() {
    // Counts the entries of /proc/self/task on Linux. QDir's default filter also lists "." and
    // "..", which the - 2 removes.
    return int(QDir(QStringLiteral("/proc/self/task")).count()) - 2;
}

// Live entries only, with groups G0 to G6 by i % 7. The eol argument lets tests change only the
// line endings while keeping the same records.
QByteArray livePlaylist(int entries, const QByteArray& eol = "\n") {
    QByteArray body = "#EXTM3U" + eol;
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i);
        body += "#EXTINF:-1 tvg-logo=\"http://img/" + n + ".png\" group-title=\"G" +
                QByteArray::number(i % 7) + "\",Channel " + n + eol + "http://h/live/" + n + ".ts" +
                eol;
    }
    return body;
}

// result is what the task returns, batches the size of each callback call, delivered every record
// the callbacks saw, and error the failure text.
struct Outcome {
    QList<ChannelItem> result;
    QList<qsizetype> batches;
    QList<ChannelItem> delivered;
    QString error;
};

QCoro::Task<void> record(Outcome* outcome, QList<ChannelItem> batch) {
    outcome->batches.append(batch.size());
    outcome->delivered.append(batch);
    co_return;
}

Playlist m3uPlaylist(const QString& url, const QString& id = QStringLiteral("pl")) {
    Playlist playlist;
    playlist.id = id;
    playlist.name = QStringLiteral("Test");
    playlist.type = PlaylistType::m3u;
    playlist.m3uUrl = url;
    playlist.createdAt = Timestamp::now();
    return playlist;
}

// QCoro::waitFor never returns when the awaited task throws, so failures are caught in here.
QCoro::Task<void> capture(QCoro::Task<QList<ChannelItem>> task, Outcome* outcome) {
    try {
        outcome->result = co_await task;
    } catch (const Error& error) {
        outcome->error = error.message();
    }
}

// Every delivered batch is appended in call order, so comparing delivered with result checks that
// batches add up to the result.
Outcome fetch(PlaylistParserService& service, const Playlist& playlist,
              PlaylistParserService::Collect collect = PlaylistParserService::Collect::all) {
    Outcome outcome;
    PlaylistParserService::BatchCallback callback = [&outcome](QList<ChannelItem> batch) {
        return record(&outcome, std::move(batch));
    };
    test::awaitTask(capture(service.fetchAndParse(playlist, callback, collect), &outcome));
    return outcome;
}

}  // namespace

class TestM3uFetch : public QObject {
    Q_OBJECT

    FixtureHttpServer m_server;
    int m_baseThreads = 0;

    // No parse may leave its worker (or the worker's network thread) behind.
    void verifyNoWorkerLeft() {
        // The worker count must be zero at once, while threads get up to 2 s to exit.
        QCOMPARE(M3uWorker::liveCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), m_baseThreads, 2000);
    }

private slots:
    void initTestCase() {
        // Let Qt start its own helper threads before the baseline is taken.
        PlaylistParserService warmUp;
        // A first fetch makes Qt start its own network helper threads, so they are part of the
        // baseline and not counted as left behind.
        m_server.setResponse("/warm", {200, "#EXTM3U\n#EXTINF:-1,A\nhttp://h/a.ts\n"});
        QVERIFY(fetch(warmUp, m3uPlaylist(m_server.url("/warm").toString())).error.isEmpty());
        QTest::qWait(50);
        // Taken after a short pause so threads still winding down from the warm-up are not
        // counted.
        m_baseThreads = threadCount();
    }

    void deliversBatchesThenSeriesRowsAndKeepsTheCache() {
        // 1001 live entries, then four episode lines of which two share the show "Dark".
        QByteArray body = livePlaylist(1001);
        for (const char* show : {"Dark", "Lost", "Dark", "Wild"})
            body += QByteArray("#EXTINF:-1,") + show + " S01E01\nhttp://h/series/1.mkv\n";
        m_server.setResponse("/list.m3u", {200, body});
        PlaylistParserService service;
        const Outcome outcome = fetch(service, m3uPlaylist(m_server.url("/list.m3u").toString()));
        QCOMPARE(outcome.error, QString());
        // Live entries arrive in batches of 500 (500, 500, 1), then one batch of 3 series rows:
        // the two Dark episodes give one row.
        QCOMPARE(outcome.batches, (QList<qsizetype>{500, 500, 1, 3}));
        QCOMPARE(outcome.result, outcome.delivered);
        // Record ids are the playlist id, an underscore and the position, so the 1001st live entry
        // is pl_1000.
        QCOMPARE(outcome.result.at(1000).id, QStringLiteral("pl_1000"));
        QCOMPARE(outcome.result.at(1001).name, QStringLiteral("Dark"));
        // Series rows follow the order each show first appears: Dark, Lost, Wild.
        QCOMPARE(outcome.result.at(1003).name, QStringLiteral("Wild"));

        QFile cache(PlaylistParserService::m3uCachePath("pl"));
        QVERIFY(cache.open(QIODevice::ReadOnly));
        // The cache holds the body exactly as served.
        QCOMPARE(cache.readAll(), body);

        // The last request is this fetch; header names are looked up in lower case.
        const auto request = m_server.requests().last();
        QCOMPARE(request.headers.value("user-agent"), "Mozilla/5.0 (compatible; Stellacast/1.0)");
        QCOMPARE(request.headers.value("accept"), "*/*");
        QCOMPARE(request.headers.value("accept-encoding"), "gzip, deflate");
        QCOMPARE(request.headers.value("connection").toLower(), "keep-alive");
        verifyNoWorkerLeft();
    }

    // Ids come from users and from the cloud service: none reaches outside the data folder, and
    // ids of safe characters keep the file names they always had.
    void cachePathsOfHostileIds_data() {
        // Ids keep letters, digits, '-' and '_'; anything else becomes %XX of its UTF-8 bytes. For
        // example, x/../../evil gives x%2F%2E%2E%2F%2E%2E%2Fevil. '%' itself becomes %25, so a%2Fb
        // cannot share a file with a/b.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("uuid") << "0f8fad5b-d9cb-469f-a165-70867728950e"
                              << "m3u_cache_0f8fad5b-d9cb-469f-a165-70867728950e.m3u";
        QTest::newRow("cloud id") << "srv_42"
                                  << "m3u_cache_srv_42.m3u";
        QTest::newRow("climbing") << "x/../../evil"
                                  << "m3u_cache_x%2F%2E%2E%2F%2E%2E%2Fevil.m3u";
        QTest::newRow("dots only") << ".."
                                   << "m3u_cache_%2E%2E.m3u";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "m3u_cache_%2Fetc%2Fpasswd.m3u";
        QTest::newRow("escape char itself") << "a%2Fb"
                                            << "m3u_cache_a%252Fb.m3u";
        QTest::newRow("not ascii") << "s\u00e9rie \n"
                                   << "m3u_cache_s%C3%A9rie%20%0A.m3u";
    }
    void cachePathsOfHostileIds() {
        QFETCH(QString, id);
        QFETCH(QString, fileName);
        const QFileInfo path(PlaylistParserService::m3uCachePath(id));
        // The file name alone is compared, and the folder must be exactly AppDataLocation, so no
        // id moves the file out of it.
        QCOMPARE(path.fileName(), fileName);
        QCOMPARE(path.absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    }

    // The data folder and the cache files hold stream addresses with credentials: owner only,
    // also where an earlier version left them readable by everyone.
    void cacheFilesAndTheirFolderArePrivate() {
        using P = QFileDevice;
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // Removes the organization folder above the app data folder, so appDataDirectory() must
        // create both levels itself.
        QDir(QFileInfo(folder).absolutePath()).removeRecursively();
        QCOMPARE(QFileInfo(appDataDirectory()).absoluteFilePath(), folder);
        const auto ownerOnly = P::ReadOwner | P::WriteOwner | P::ExeOwner;
        // The User flags describe the current user's access rather than the file's mode bits, so
        // they are masked out and only owner, group and other bits are compared.
        const auto modeOf = [](const QString& path) {
            return QFile::permissions(path) & ~(P::ReadUser | P::WriteUser | P::ExeUser);
        };
        QCOMPARE(modeOf(folder), ownerOnly);
        QCOMPARE(modeOf(QFileInfo(folder).absolutePath()), ownerOnly);  // the organization's

        const auto everyone = ownerOnly | P::ReadGroup | P::ExeGroup | P::ReadOther | P::ExeOther;
        // Loosens the folder and writes a cache file readable by everyone, then
        // protectAppFolders() and a fresh fetch must tighten both.
        QVERIFY(QFile::setPermissions(folder, everyone));
        const QString cache = PlaylistParserService::m3uCachePath(QStringLiteral("pl"));
        {
            QFile old(cache);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QVERIFY(old.setPermissions(P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther));
        }
        protectAppFolders();
        QCOMPARE(modeOf(folder), ownerOnly);
        m_server.setResponse("/list.m3u", {200, livePlaylist(3)});
        PlaylistParserService service;
        QCOMPARE(fetch(service, m3uPlaylist(m_server.url("/list.m3u").toString())).error,
                 QString());
        // The fetch's rewrite of the cache leaves it owner read-write only, without execute.
        QCOMPARE(modeOf(cache), P::ReadOwner | P::WriteOwner);
    }

    void sameRecordsWhateverTheTransfer_data() {
        QTest::addColumn<FixtureResponse>("response");
        const QByteArray crlf = livePlaylist(1200, "\r\n");
        // The last field sets the piece size the server writes, so a 1-byte piece splits every
        // CRLF pair across reads.
        QTest::newRow("CRLF in 1-byte pieces")
            << FixtureResponse{200, crlf, {}, {}, false, {}, {}, {}, {}, 1};
        QTest::newRow("CR in 7-byte pieces")
            << FixtureResponse{200, livePlaylist(1200, "\r"), {}, {}, false, {}, {}, {}, {}, 7};
        QTest::newRow("gzip") << FixtureResponse{200, crlf, {}, {}, true};
        // Two gzip members one after the other form one body.
        const QByteArray half = livePlaylist(1200, "\r\n");
        const qsizetype cut = half.size() / 2;
        QTest::newRow("two gzip members") << FixtureResponse{
            200,   test::gzipBytes(half.left(cut)) + test::gzipBytes(half.mid(cut)), {}, {}, false,
            "gzip"};
        // qCompress prefixes four bytes of length before the zlib stream; mid(4) drops them.
        const QByteArray zlibStream = qCompress(crlf).mid(4);  // without Qt's length prefix
        QTest::newRow("deflate, zlib-wrapped")
            << FixtureResponse{200, zlibStream, {}, {}, false, "deflate"};
        // Dropping the two-byte zlib header and the four-byte Adler-32 trailer leaves raw deflate
        // data.
        QTest::newRow("deflate, raw")
            << FixtureResponse{200, zlibStream.mid(2).chopped(4), {}, {}, false, "deflate"};
        QTest::newRow("one redirect")
            << FixtureResponse{200, {}, {}, {}, false, {}, {}, {}, QStringLiteral("/plain")};
    }
    void sameRecordsWhateverTheTransfer() {
        QFETCH(FixtureResponse, response);
        m_server.setResponse("/plain", {200, livePlaylist(1200)});
        m_server.setResponse("/variant", response);
        PlaylistParserService service;
        // Both fetches use the same service and playlist id, so the second one overwrites the
        // cache the first one wrote.
        const Outcome expected = fetch(service, m3uPlaylist(m_server.url("/plain").toString()));
        const Outcome actual = fetch(service, m3uPlaylist(m_server.url("/variant").toString()));
        QCOMPARE(actual.error, QString());
        QCOMPARE(actual.result.size(), 1200);
        QCOMPARE(actual.result, expected.result);
        // The cache holds the body as decoded from the transfer, line endings untouched.
        QFile cache(PlaylistParserService::m3uCachePath("pl"));
        QVERIFY(cache.open(QIODevice::ReadOnly));
        const bool encoded = response.gzip || !response.rawContentEncoding.isEmpty();
        // After a redirect, the cache holds the plain body with LF endings. A gzip or deflate row
        // holds the CRLF body it was made from, and any other row holds its own body with its own
        // CR or CRLF endings.
        const QByteArray decoded = !response.redirectTo.isEmpty() ? livePlaylist(1200)
                                   : encoded                      ? livePlaylist(1200, "\r\n")
                                                                  : response.body;
        QCOMPARE(cache.readAll(), decoded);
        verifyNoWorkerLeft();
    }

    void badInput_data() {
        QTest::addColumn<FixtureResponse>("response");
        // A message starting with "~" is matched as a case-insensitive part of the error; "~"
        // alone accepts any non-empty error.
        QTest::addColumn<QString>("message");  // exact, or a part after "~"
        const QByteArray body = livePlaylist(3000);
        QTest::newRow("not found") << FixtureResponse{404, "missing"} << "HTTP 404";
        QTest::newRow("server error without body") << FixtureResponse{503, ""} << "HTTP 503";
        QTest::newRow("empty body") << FixtureResponse{200, ""} << "Not a valid M3U playlist.";
        QTest::newRow("HTML instead of a playlist")
            << FixtureResponse{200, "<!DOCTYPE html>\n<html><body>#EXTM3U\nhttp://h/a.ts</body>"}
            << "Not a valid M3U playlist.";
        QTest::newRow("header without entries")
            << FixtureResponse{200, "#EXTM3U\n#EXTINF:-1,A\n"} << "No channels found.";
        // /bad redirects to itself, so the redirect limit must end the fetch.
        QTest::newRow("redirect loop")
            << FixtureResponse{200, {}, {}, {}, false, {}, {}, {}, QStringLiteral("/bad")}
            << "~redirect";
        QTest::newRow("corrupt gzip")
            << FixtureResponse{200, QByteArray(4000, 'x'), {}, {}, false, "gzip"} << "~";
        QTest::newRow("gzip cut short")
            << FixtureResponse{200, test::gzipBytes(body).left(3000), {}, {}, false, "gzip"}
            << "The download's compressed data is cut short.";
        QTest::newRow("encoding that was not asked for")
            << FixtureResponse{200, body, {}, {}, false, "br"}
            << "The playlist source answered with an unsupported encoding: br";
        QTest::newRow("connection closed mid-line")
            << FixtureResponse{200, body, {}, {}, false, {}, {}, qint64(body.size() / 2)} << "~";
    }
    void badInput() {
        QFETCH(FixtureResponse, response);
        QFETCH(QString, message);
        m_server.setResponse("/bad", response);
        PlaylistParserService service;
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = fetch(service, m3uPlaylist(m_server.url("/bad").toString()));
        qInfo() << "failure text:" << outcome.error;
        if (message.startsWith(u'~')) {
            QVERIFY(!outcome.error.isEmpty());
            QVERIFY2(outcome.error.contains(message.mid(1), Qt::CaseInsensitive),
                     qPrintable(outcome.error));
        } else {
            QCOMPARE(outcome.error, message);
        }
        // Each failure has to end within 10 s rather than hang until a watchdog gives up.
        QVERIFY(clock.elapsed() < 10000);
        verifyNoWorkerLeft();
    }

    void refusedConnectionIsReadable() {
        // Listening and then closing gives a port with nothing behind it, so the connect is
        // refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        PlaylistParserService service;
        const Outcome outcome =
            fetch(service, m3uPlaylist(QStringLiteral("http://127.0.0.1:%1/a.m3u").arg(port)));
        QVERIFY2(outcome.error.contains("refused", Qt::CaseInsensitive), qPrintable(outcome.error));
        verifyNoWorkerLeft();
    }

    void badBytesAndHugeLinesAreParsed() {
        const QByteArray longName(3 * 1024 * 1024, 'n');
        // C3 28 is an invalid UTF-8 pair and FF is an invalid byte, and a NUL byte follows them.
        QByteArray body = "#EXTM3U\n#EXTINF:-1,Bad \xC3\x28 \xFF";
        body += '\0';
        body += "NUL\nhttp://h/1.ts\n";
        body += "#EXTINF:-1," + longName + "\nhttp://h/2.ts";  // the body ends mid-line
        m_server.setResponse("/odd", {200, body, {}, {}, false, {}, {}, {}, {}, 65536});
        PlaylistParserService service;
        const Outcome outcome = fetch(service, m3uPlaylist(m_server.url("/odd").toString()));
        QCOMPARE(outcome.error, QString());
        QCOMPARE(outcome.result.size(), 2);
        // Each invalid sequence becomes U+FFFD, while '(' and the NUL are kept. The explicit
        // length 12 is needed because the NUL would otherwise end the literal.
        QCOMPARE(outcome.result[0].name, QString::fromUtf16(u"Bad \uFFFD( \uFFFD\0NUL", 12));
        // A 3 MiB name on the last line, with no newline after the URL, must still give a full
        // record.
        QCOMPARE(outcome.result[1].name.size(), longName.size());
        QCOMPARE(outcome.result[1].streamUrl, QStringLiteral("http://h/2.ts"));
        verifyNoWorkerLeft();
    }

    void stalledSourceTimesOut() {
        const QByteArray body = livePlaylist(2000);
        // The server sends about a third of the body and then stops. That is roughly 666 of the
        // 2000 entries, enough to fill one batch of 500.
        m_server.setResponse("/stall", {200, body, {}, {}, false, {}, qint64(body.size() / 3)});
        PlaylistParserService service;
        // A 300 ms watchdog makes the stall end the load long before the 5 s bound below.
        service.setWatchdogInterval(std::chrono::milliseconds(300));
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = fetch(service, m3uPlaylist(m_server.url("/stall").toString()));
        QCOMPARE(outcome.error,
                 QStringLiteral("Timed out — the playlist source stopped responding."));
        QVERIFY(!outcome.batches.isEmpty());  // what arrived before the stall was handed over
        QVERIFY(clock.elapsed() < 5000);
        verifyNoWorkerLeft();
    }

    void clientReceiveTimeoutEndsAStall() {
        m_server.setResponse("/stall2", {200, livePlaylist(10), {}, {}, false, {}, qint64(20)});
        PlaylistParserService service;
        SourceHttpSettings settings;
        // The client's own receive timeout of 200 ms ends this stall, and its message gives the
        // time in seconds.
        settings.receiveTimeout = std::chrono::milliseconds(200);
        service.setHttpSettings(settings);
        const Outcome outcome = fetch(service, m3uPlaylist(m_server.url("/stall2").toString()));
        QCOMPARE(outcome.error,
                 QStringLiteral("The playlist source sent nothing for 0.2 seconds."));
        verifyNoWorkerLeft();
    }

    void failingCallbackDoesNotEndTheParse() {
        m_server.setResponse("/list", {200, livePlaylist(1500)});
        PlaylistParserService service;
        int calls = 0;
        PlaylistParserService::BatchCallback callback = [&calls](QList<ChannelItem>) {
            ++calls;
            return [](int call) -> QCoro::Task<void> {
                // Only the first batch's task throws; the 1500 entries still arrive in three
                // batches of 500.
                if (call == 1) throw Error(QStringLiteral("store is full"));
                co_return;
            }(calls);
        };
        auto task = service.fetchAndParse(m3uPlaylist(m_server.url("/list").toString()), callback);
        const auto result = test::awaitTask(task);
        QCOMPARE(calls, 3);
        QCOMPARE(result.size(), 1500);  // the failed batch stays in the result
        verifyNoWorkerLeft();
    }

    void withoutCollectingTheResultIsEmpty() {
        m_server.setResponse("/list", {200, livePlaylist(700)});
        PlaylistParserService service;
        const Outcome outcome = fetch(service, m3uPlaylist(m_server.url("/list").toString()),
                                      PlaylistParserService::Collect::none);
        QCOMPARE(outcome.error, QString());
        QVERIFY(outcome.result.isEmpty());
        QCOMPARE(outcome.delivered.size(), 700);
    }

    void playlistsThatAreNotDownloaded_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("portal") << int(PlaylistType::portal) << "http://h/a"
                                << "Portal not supported.";
        QTest::newRow("no address") << int(PlaylistType::m3u) << ""
                                    << "M3U URL is empty";
        // A no-break space and a tab count as blank, so the address is trimmed of Unicode white
        // space, not only ASCII.
        QTest::newRow("blank address") << int(PlaylistType::m3u) << " \u00A0\t"
                                       << "M3U URL is empty";
        const QString onlyWeb = "Only http and https playlist addresses are supported";
        QTemporaryFile local;
        QVERIFY(local.open());
        local.write(livePlaylist(3));
        local.close();
        QTest::newRow("local file address")
            << int(PlaylistType::m3u) << QUrl::fromLocalFile(local.fileName()).toString()
            << onlyWeb;
        QTest::newRow("data address") << int(PlaylistType::m3u) << "data:,%23EXTM3U" << onlyWeb;
        QTest::newRow("no scheme") << int(PlaylistType::m3u) << "example.com/list.m3u" << onlyWeb;
        for (const char* other : {"ftp://h.example/list.m3u", "javascript:alert(1)"})
            QTest::newRow(other) << int(PlaylistType::m3u) << other << onlyWeb;
        for (const char* hostless : {"http://", "https:///list.m3u", "http:list.m3u"})
            QTest::newRow(hostless) << int(PlaylistType::m3u) << hostless
                                    << "The playlist address has no server name; it should "
                                       "look like http://server/list.m3u";
    }
    void playlistsThatAreNotDownloaded() {
        QFETCH(int, type);
        QFETCH(QString, url);
        QFETCH(QString, message);
        Playlist playlist = m3uPlaylist(url);
        playlist.type = PlaylistType(type);
        PlaylistParserService service;
        QCOMPARE(fetch(service, playlist).error, message);
        verifyNoWorkerLeft();
    }

    void xtreamLinkIsNotDownloadedAsM3u() {
        // Clears the request log so only this slot's requests are inspected below.
        m_server.clearRequests();
        m_server.setResponse("/get.php", {200, livePlaylist(5)});
        {
            // The account is loaded on the event loop, through the service's own client (and
            // its network thread, which goes with the service).
            PlaylistParserService service;
            const QString link = m_server.url("/get.php").toString() +
                                 QStringLiteral("?username=u&password=p&type=m3u_plus");
            fetch(service, m3uPlaylist(link));
        }
        for (const auto& request : m_server.requests())
            QVERIFY(!request.path.startsWith("/get.php"));
        verifyNoWorkerLeft();
    }

    // A source that is slow but alive (a few entries a second) is not silent: bytes arriving
    // count as life, though no batch fills for a long time.
    void tricklingSourceIsNotSilence() {
        FixtureResponse slow{200, livePlaylist(20)};
        // About 8 s in all, five watchdog periods; each gap is under a seventh of the period, so
        // a busy machine that delays a chunk does not make the source look silent.
        slow.chunkSize = 45;
        slow.chunkIntervalMs = 200;
        m_server.setResponse("/trickle", slow);
        PlaylistParserService service;
        service.setWatchdogInterval(std::chrono::milliseconds(1500));
        const Outcome outcome = fetch(service, m3uPlaylist(m_server.url("/trickle").toString()));
        QCOMPARE(outcome.error, QString());
        // 20 entries never fill a batch of 500, so only the arriving bytes keep the source from
        // looking silent until the end.
        QCOMPARE(outcome.result.size(), 20);
        verifyNoWorkerLeft();
    }

    // Bounds of a load: what it unpacks, the records it makes and the disk space it leaves.
    // Each ends the load with its message; what was handed over before stays handed over and
    // nothing after it.
    void limitsEndTheLoad_data() {
        QTest::addColumn<M3uLimits>("limits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("mostDelivered");
        const M3uLimits defaults = M3uLimits::defaults();
        // 50,000 entries unpack to about 4.5 MB.
        QTest::newRow("unpacked size")
            << M3uLimits{2 * 1024 * 1024, defaults.maxRecords, defaults.diskReserveBytes}
            << "The playlist is larger than 2 MB once unpacked; loading stopped." << 25000;
        QTest::newRow("records") << M3uLimits{defaults.maxUnpackedBytes, 1200,
                                              defaults.diskReserveBytes}
                                 << "The playlist has more than 1,200 entries; loading stopped."
                                 << 1000;
        const qint64 free = QStorageInfo(appDataDirectory()).bytesAvailable();
        // A reserve of the free space plus 1 TiB can never be met, so nothing is delivered and no
        // cache file is left.
        QTest::newRow("disk space") << M3uLimits{defaults.maxUnpackedBytes, defaults.maxRecords,
                                                 free + 1024LL * 1024 * 1024 * 1024}
                                    << "Not enough disk space to keep the playlist" << 0;
    }
    void limitsEndTheLoad() {
        QFETCH(M3uLimits, limits);
        QFETCH(QString, message);
        QFETCH(int, mostDelivered);
        // Built once and reused by every row of the data table.
        static const QByteArray body = livePlaylist(50000);
        // Served gzip-compressed, so the unpacked-size limit is measured after decompression.
        m_server.setResponse("/bomb", {200, body, {}, {}, true});
        const QString cache = PlaylistParserService::m3uCachePath(QStringLiteral("pl"));
        // Removed first so the size and existence checks below see only this row's cache file.
        QFile::remove(cache);
        PlaylistParserService service;
        service.setLimits(limits);
        const Outcome outcome = fetch(service, m3uPlaylist(m_server.url("/bomb").toString()),
                                      PlaylistParserService::Collect::none);
        QVERIFY2(outcome.error.startsWith(message), qPrintable(outcome.error));
        QVERIFY2(outcome.delivered.size() <= mostDelivered,
                 qPrintable(QString::number(outcome.delivered.size())));
        // Whatever stopped the load, the cache never holds more than the unpacked limit or the
        // whole body.
        QVERIFY(QFileInfo(cache).size() <= std::min<qint64>(limits.maxUnpackedBytes, body.size()));
        if (mostDelivered == 0) QVERIFY(!QFile::exists(cache));
        verifyNoWorkerLeft();
    }

    // A compressed body unpacks far faster than the store takes records: the download waits
    // for the parse, so the cache file never runs more than a little ahead of what was handled.
    void downloadIsPacedByTheParse() {
        // Like a gzip bomb: the same entry again and again packs about a thousand to one, so
        // the few kilobytes that arrive first unpack into the whole playlist.
        const QByteArray header = "#EXTM3U\n";
        const QByteArray entry = "#EXTINF:-1 group-title=\"G\",Same\nhttp://h/live/same.ts\n";
        const QByteArray body = header + entry.repeated(120000);
        // Byte offset just past entry n: header size plus n entry sizes.
        const auto endOfEntry = [&](qint64 n) { return header.size() + n * entry.size(); };
        m_server.setResponse("/packed", {200, body, {}, {}, true});
        const QString cache = PlaylistParserService::m3uCachePath(QStringLiteral("pl"));
        PlaylistParserService service;
        qint64 handled = 0;
        qint64 widestLead = 0;
        PlaylistParserService::BatchCallback slow = [&](QList<ChannelItem> batch) {
            // Measures how far the cache file has run past the last byte of the entries already
            // handed over, before this batch is counted.
            widestLead = std::max(widestLead, QFileInfo(cache).size() - endOfEntry(handled));
            handled += batch.size();
            // A 2 ms pause per batch over 240 batches makes the consumer far slower than the gzip
            // stream unpacks.
            return []() -> QCoro::Task<void> {
                QTimer pause;
                pause.start(2);
                co_await pause;
            }();
        };
        Outcome outcome;
        test::awaitTask(
            capture(service.fetchAndParse(m3uPlaylist(m_server.url("/packed").toString()), slow,
                                          PlaylistParserService::Collect::none),
                    &outcome));
        QCOMPARE(outcome.error, QString());
        QCOMPARE(handled, 120000);
        // A lead under 2 MiB shows the download waited for the parse and did not unpack the whole
        // 120,000 entries ahead of it.
        QVERIFY2(widestLead < 2 * 1024 * 1024, qPrintable(QString::number(widestLead)));
        verifyNoWorkerLeft();
    }

    // A caller that drops its task does not stop the parse (QCoro tasks run on), but the parse
    // still ends by itself and takes its worker with it.
    void droppedParseStillEndsItsWorker() {
        m_server.setResponse("/big",
                             {200, livePlaylist(20000), {}, {}, false, {}, {}, {}, {}, 4096});
        PlaylistParserService service;
        // Shared so the counter outlives the dropped task; the callback holds its own copy.
        auto batches = std::make_shared<int>(0);
        // Each batch takes a moment, so the parse is surely still running when the task is
        // dropped.
        PlaylistParserService::BatchCallback callback = [batches](QList<ChannelItem>) {
            ++*batches;
            return []() -> QCoro::Task<void> {
                QTimer pause;
                pause.start(10);
                co_await pause;
            }();
        };
        {
            auto task =
                service.fetchAndParse(m3uPlaylist(m_server.url("/big").toString()), callback);
            QTRY_VERIFY(*batches > 0);
            // The worker is alive while the task is still held.
            QVERIFY(M3uWorker::liveCount() > 0);
        }
        // After the task is dropped, all 40 batches still arrive and the worker goes away on its
        // own.
        QTRY_COMPARE(*batches, 40);
        QTRY_COMPARE(M3uWorker::liveCount(), 0);  // ends with the parse's last message
        verifyNoWorkerLeft();
    }

    // A consumer slower than the worker holds the worker back instead of queueing every batch.
    void slowConsumerBoundsTheQueue() {
        QTemporaryFile file;
        writePlaylist(file, 60000);
        // A file source with a 10 s watchdog. The empty braces pass default-constructed settings.
        M3uParseSession session(M3uSourceKind::file, {file.fileName(), "q", QString()}, {},
                                std::chrono::seconds(10));
        qsizetype deepest = 0;
        const SlowConsumption seen = consumeSlowly(session, std::chrono::milliseconds(1), [&] {
            deepest = std::max(deepest, session.queuedMessages());
        });
        // 60,000 entries give 120 batches of 500, each taken 1 ms apart.
        QCOMPARE(seen.batches, 120);
        // The queue must stay near its capacity instead of growing toward all 120 batches.
        QVERIFY2(deepest <= M3uParseSession::kQueueCapacity + 14,
                 qPrintable(QString::number(deepest)));
        verifyNoWorkerLeft();
    }

    // Messages that wait while the consumer is busy are no silence, however long it takes.
    void busyConsumerIsNotSilence() {
        QTemporaryFile file;
        writePlaylist(file, 1500);
        // The worker has the whole file queued long before the first watchdog period ends.
        M3uParseSession session(M3uSourceKind::file, {file.fileName(), "b", QString()}, {},
                                std::chrono::milliseconds(500));
        const SlowConsumption seen = consumeSlowly(session, std::chrono::milliseconds(600));
        // Messages already queued while the consumer pauses are not silence, so the session must
        // not time out although each pause outlasts the watchdog.
        QVERIFY(!seen.timedOut);
        // 1500 entries give 3 batches of 500.
        QCOMPARE(seen.batches, 3);
        verifyNoWorkerLeft();
    }

private:
    // A failed QVERIFY returns only from this helper, so the caller goes on with an empty or
    // partly written file.
    static void writePlaylist(QTemporaryFile& file, int entries) {
        QVERIFY(file.open());
        file.write(livePlaylist(entries));
        file.close();
    }

    struct SlowConsumption {
        int batches = 0;
        bool timedOut = false;
    };
    // Starts the session and takes its messages to the end, pausing after each batch; afterTake
    // runs right after each batch is taken. The session is shut down afterwards.
    static SlowConsumption consumeSlowly(M3uParseSession& session, std::chrono::milliseconds pause,
                                         const std::function<void()>& afterTake = {}) {
        // Each message is taken with next(). The loop stops on a timeout or on the first message
        // that is not a batch, such as the end of the parse or an error.
        SlowConsumption seen;
        auto consume = [&]() -> QCoro::Task<void> {
            for (;;) {
                auto event = co_await session.next();
                seen.timedOut = event.timedOut;
                if (event.timedOut || event.message.kind != M3uMessage::Kind::batch) co_return;
                ++seen.batches;
                if (afterTake) afterTake();
                QTimer busy;
                busy.start(pause);
                co_await busy;
            }
        };
        // The session must be started before next() is awaited, and it is shut down only after the
        // consumer has stopped.
        session.start();
        test::awaitTask(consume());
        session.shutdown();
        return seen;
    }
};

STELLACAST_TEST_MAIN(TestM3uFetch)
#include "test_m3u_fetch.moc"
