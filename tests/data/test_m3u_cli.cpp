/*
 * Runs the stellacast command-line tool named by STELLACAST_CLI as a child process and checks its
 * parse, ingest and load commands. parse output is compared line by line with toJsonLine of the
 * records PlaylistParserService produces for the same file or URL. A failure must print one error
 * line and exit with 1. ingest and load are checked by reopening LocalDatabaseService afterwards
 * and by the fixture server's request log. The slots share the fixture server, a temp dir and the
 * on-disk store. The "other" playlist seeded in ingestStoresAndLoadsThePlaylist is what
 * failedIngestLeavesOtherPlaylistsAlone later checks, so those two depend on running in
 * declaration order.
 */
#include <QCoro/QCoroTask>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "await_task.h"
#include "core/utils/error.h"
#include "data/models/map_form.h"
#include "data/services/local_database_service.h"
#include "data/services/playlist_parser_service.h"
#include "fixture_http_server.h"
#include "in_memory_secure_store.h"
#include "test_main.h"

using namespace stellacast;

namespace {

// exitCode stays -1 for a crash or a killed run; out holds stdout split into lines.
struct Run {
    int exitCode = -1;
    QList<QByteArray> out;
    QByteArray err;
};

// Output is split at '\n' only, so a stray '\r' would stay in a line and break the comparison. The
// trailing empty piece is dropped: "a\nb\n" gives two lines.
Run cli(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(STELLACAST_CLI), args);
    // A run that does not finish within 60 s is killed, and its exit status then is not
    // NormalExit, so exitCode reads -1.
    if (!process.waitForFinished(60000)) process.kill();
    Run run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().split('\n');
    if (!run.out.isEmpty() && run.out.last().isEmpty()) run.out.removeLast();
    run.err = process.readAllStandardError();
    return run;
}

// A playlist with a little of everything: quoting, groups, episodes, odd bytes, CR endings.
QByteArray trickyPlaylist() {
    // Starts with a UTF-8 byte order mark and a CRLF header line, both of which the parsers must
    // skip.
    QByteArray body = "\xEF\xBB\xBF#EXTM3U\r\n";
    // 1300 entries cycle through five shapes by i % 5, 260 of each. n.right(1) is the last digit,
    // so i = 123 gives "3".
    for (int i = 0; i < 1300; ++i) {
        const QByteArray n = QByteArray::number(i);
        switch (i % 5) {
            case 0:
                // A double quote inside a single-quoted attribute, and a non-ASCII group name.
                body += "#EXTINF:-1 tvg-name='N\"" + n + "' group-title=\"G\xC3\xA9 " + n.right(1) +
                        "\",T\r\nhttp://h/live/" + n + ".ts\r\n";
                break;
            case 1:
                // An empty logo attribute, an episode-style name and lone CR line endings.
                body += "#EXTINF:-1 tvg-logo=\"\",Show " + n.right(1) + " S01E0" + n.right(1) +
                        "\rhttp://h/series/" + n + ".mkv\r";
                break;
            case 2:
                body +=
                    "#EXTINF:-1,\xFF Film\\" + n + "\n#EXTGRP: VOD \nhttp://h/x/" + n + ".mp4\n";
                break;
            case 3:
                // A bare URL with no #EXTINF before it, a percent escape and a query string.
                body += "http://h/a%20b/" + n + ".m3u8?x=1\n";
                break;
            default:
                body +=
                    "#EXTINF:-1 group-title=\"24/7\",Loop " + n + "\nudp://@239.1.1.1:" + n + "\n";
        }
    }
    return body;
}

// Turns an Error from the parse into its message, so the awaited task always completes and the
// slot can compare the text.
QCoro::Task<void> capture(QCoro::Task<QList<ChannelItem>> task, QList<ChannelItem>* result,
                          QString* error) {
    try {
        *result = co_await task;
    } catch (const Error& failure) {
        *error = failure.message();
    }
}

// The exact lines the CLI is expected to print for these records, one JSON object each, in the
// given order.
QList<QByteArray> expectedLines(const QList<ChannelItem>& records) {
    QList<QByteArray> lines;
    for (const auto& record : records) lines.append(toJsonLine(record.toJson()));
    return lines;
}

// A stored m3u playlist with both timestamps set to now; callers overwrite m3uUrl or the
// timestamps where a test needs it.
Playlist storedPlaylist(const QString& id) {
    Playlist playlist;
    playlist.id = id;
    playlist.name = id;
    playlist.type = PlaylistType::m3u;
    playlist.m3uUrl = QStringLiteral("http://other/list.m3u");
    playlist.createdAt = Timestamp::now();
    playlist.lastRefreshedAt = Timestamp::now();
    return playlist;
}

}  // namespace

class TestM3uCli : public QObject {
    Q_OBJECT
    test::FixtureHttpServer m_server;
    QTemporaryDir m_dir;

private slots:
    void parsePrintsEveryRecordInDeliveryOrder() {
        const QByteArray body = trickyPlaylist();
        const QString path = m_dir.filePath("tricky.m3u");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(body);
        file.close();
        m_server.setResponse("/tricky.m3u", {200, body, {}, {}, true});

        PlaylistParserService service;
        QList<ChannelItem> fromFile, fromHttp;
        QString error;
        test::awaitTask(
            capture(service.parseLocalFile(path, "cli", QString(), {}), &fromFile, &error));
        QCOMPARE(error, QString());
        // The parse must keep most of the 1300 entries, otherwise the line-by-line comparison
        // below would prove little.
        QVERIFY(fromFile.size() > 1000);

        const Run local = cli({"parse", path});
        QCOMPARE(local.exitCode, 0);
        QCOMPARE(local.out, expectedLines(fromFile));

        Playlist web = storedPlaylist("web");
        web.m3uUrl = m_server.url("/tricky.m3u").toString();
        test::awaitTask(capture(service.fetchAndParse(web, {}), &fromHttp, &error));
        QCOMPARE(error, QString());
        // The same playlist id "web" is passed so record ids match those made by fetchAndParse for
        // the playlist with that id.
        const Run remote = cli({"parse", web.m3uUrl.value(), "--playlist-id", "web"});
        QCOMPARE(remote.exitCode, 0);
        QCOMPARE(remote.out, expectedLines(fromHttp));
    }

    void parseFailurePrintsTheMessage_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("line");
        // No response is set for /missing.m3u, so the fixture server answers 404.
        QTest::newRow("http status") << "/missing.m3u" << QByteArray(R"({"error": "HTTP 404"})");
        QTest::newRow("not a playlist")
            << "/html" << QByteArray(R"({"error": "Not a valid M3U playlist."})");
    }
    void parseFailurePrintsTheMessage() {
        QFETCH(QString, source);
        QFETCH(QByteArray, line);
        // The same /html response is set before each row. Only the last output line is compared,
        // so earlier lines are allowed.
        m_server.setResponse("/html", {200, "<html>\n</html>"});
        const Run run = cli({"parse", m_server.url(source).toString()});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out.last(), line);
    }

    // Addresses the download does not take are named as such (not as missing files), and
    // ingest refuses them before it touches the store.
    void refusedAddresses_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");
        const QString onlyWeb =
            QStringLiteral("Only http and https playlist addresses are supported");
        for (const char* source : {"file:///etc/hosts", "ftp://h.example/list.m3u",
                                   "data:,%23EXTM3U", "javascript:alert(1)"})
            QTest::newRow(source) << source << onlyWeb;
        QTest::newRow("no server") << "http://"
                                   << "The playlist address has no server name; it should look "
                                      "like http://server/list.m3u";
    }
    void refusedAddresses() {
        QFETCH(QString, source);
        QFETCH(QString, message);
        // parse reports the refusal as a JSON error on stdout, while ingest writes the plain
        // message to stderr.
        const Run parse = cli({"parse", source});
        QCOMPARE(parse.exitCode, 1);
        QCOMPARE(parse.out.value(0), QByteArray(R"({"error": ")") + message.toUtf8() + "\"}");
        const QString store = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // The file list of the data folder before ingest must equal the one after, so the refused
        // ingest made no database or cache file.
        const QStringList before = QDir(store).entryList(QDir::Files);
        const Run ingest = cli({"ingest", source});
        QCOMPARE(ingest.exitCode, 1);
        QCOMPARE(ingest.err.trimmed(), message.toUtf8());
        QCOMPARE(QDir(store).entryList(QDir::Files), before);
    }

    // A parse prints only: whatever its playlist id, it leaves no cache file anywhere.
    void parseKeepsNoCacheWhateverTheId() {
        m_server.setResponse("/small.m3u", {200, "#EXTM3U\n#EXTINF:-1,A\nhttp://h/a.ts\n"});
        // The scan starts one level above XDG_DATA_HOME, so a file written above the app's data
        // folder by a climbing id still falls inside it.
        const QString root = QFileInfo(qEnvironmentVariable("XDG_DATA_HOME")).absolutePath();
        const auto files = [&root] {
            QStringList found;
            // Hidden files are included so a dot-named cache file would also be noticed.
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) found << it.next();
            return found;
        };
        const QStringList before = files();
        const Run run = cli(
            {"parse", m_server.url("/small.m3u").toString(), "--playlist-id", "x/../../../evil"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.size(), 1);
        QCOMPARE(files(), before);
    }

    void ingestStoresAndLoadsThePlaylist() {
        {
            // Seeds the "other" playlist with one channel. The scope closes the service before the
            // CLI process opens the same file.
            test::InMemorySecureStore secrets;
            LocalDatabaseService db(secrets);
            test::awaitTask(db.upsertPlaylist(storedPlaylist("other")));
            ChannelItem row{"other_1", "other", "Kept", std::nullopt, "http://o/1.ts"};
            test::awaitTask(db.insertChannelsChunk({row}, 0));
        }
        // 4500 live entries plus one episode row give 4501 channel rows; the summary reports them
        // as 4500 entries and 1 series row.
        QByteArray body = "#EXTM3U\n";
        for (int i = 0; i < 4500; ++i)
            body += "#EXTINF:-1 group-title=\"G\",C" + QByteArray::number(i) + "\nhttp://h/live/" +
                    QByteArray::number(i) + ".ts\n";
        body += "#EXTINF:-1,Dark S01E01\nhttp://h/series/1.mkv\n";
        m_server.setResponse("/big.m3u", {200, body});

        const Run run = cli({"ingest", m_server.url("/big.m3u").toString(), "--name", "Big"});
        QCOMPARE(run.exitCode, 0);
        // The id is a 36-character hex-and-dash string. Timings may be any decimal, and the
        // summary must be the whole of stderr, ending in a newline.
        const QRegularExpression summary(
            R"(ingested ([0-9a-f-]{36}): 4500 entries, 1 series rows, [0-9.]+ s, [0-9]+ entries/s \(chunk writes [0-9.]+ s; loaded after [0-9.]+ s, then the indexes were built\)\n$)");
        const auto match = summary.match(QString::fromUtf8(run.err));
        QVERIFY2(match.hasMatch(), run.err.constData());
        const QString id = match.captured(1);

        test::InMemorySecureStore secrets;
        LocalDatabaseService db(secrets);
        const auto playlist = test::awaitTask(db.getPlaylist(id));
        QVERIFY(playlist.has_value());
        QCOMPARE(playlist->name, QStringLiteral("Big"));
        QVERIFY(playlist->lastRefreshedAt.has_value());
        // 4501 counts the series row alongside the live entries; the seeded playlist still has its
        // single row.
        QCOMPARE(test::awaitTask(db.countChannels(std::nullopt, id)), 4501);
        QCOMPARE(test::awaitTask(db.countChannels(std::nullopt, QStringLiteral("other"))), 1);
        // Positions run from 0 to 4500 with 4501 distinct values, so each row gets its own
        // consecutive sort_order.
        const auto order = test::awaitTask(db.run([id](SqliteConnection& c) {
            return c.select(
                "SELECT MIN(sort_order) AS lo, MAX(sort_order) AS hi, "
                "COUNT(DISTINCT sort_order) AS n FROM channels WHERE playlist_id = ?",
                {id});
        }));
        QCOMPARE(order.value(0).value("lo").toInt(), 0);
        QCOMPARE(order.value(0).value("hi").toInt(), 4500);
        QCOMPARE(order.value(0).value("n").toInt(), 4501);
        // Unlike parse, ingest keeps the downloaded body in the playlist's cache file.
        QVERIFY(QFile::exists(PlaylistParserService::m3uCachePath(id)));
    }

    void failedIngestLeavesOtherPlaylistsAlone() {
        // /nothing-here has no response, so the download fails with HTTP 404 after the store
        // already holds "other".
        const Run run = cli({"ingest", m_server.url("/nothing-here").toString()});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("HTTP 404"), run.err.constData());
        test::InMemorySecureStore secrets;
        LocalDatabaseService db(secrets);
        QCOMPARE(test::awaitTask(db.countChannels(std::nullopt, QStringLiteral("other"))), 1);
        const auto other = test::awaitTask(db.getPlaylist(QStringLiteral("other")));
        // The failed ingest must leave the other playlist's single channel and its refresh time in
        // place.
        QVERIFY(other && other->lastRefreshedAt.has_value());
    }

    // The command line loads the playlist it is given and nothing else: another loaded playlist
    // that is due for its automatic refresh is not fetched ahead of (or besides) the load.
    void loadRefreshesOnlyTheGivenPlaylist() {
        m_server.setResponse("/due.m3u", {200, "#EXTM3U\n#EXTINF:-1,Due\nhttp://h/due.ts\n"});
        m_server.setResponse("/asked.m3u", {200, "#EXTM3U\n#EXTINF:-1,Asked\nhttp://h/asked.ts\n"});
        {
            test::InMemorySecureStore secrets;
            LocalDatabaseService db(secrets);
            Playlist due = storedPlaylist("due");
            due.m3uUrl = m_server.url("/due.m3u").toString();
            // Moved 25 hours back, which the test treats as due for the automatic refresh.
            due.lastRefreshedAt->time = due.lastRefreshedAt->time.addSecs(-25 * 3600);
            test::awaitTask(db.upsertPlaylist(due));
            Playlist asked = storedPlaylist("asked");
            asked.m3uUrl = m_server.url("/asked.m3u").toString();
            // asked has never been refreshed, so the load has to download it.
            asked.lastRefreshedAt.reset();
            test::awaitTask(db.upsertPlaylist(asked));
        }
        const Run run = cli({"--no-cloud", "load", "asked"});
        QCOMPARE(run.exitCode, 0);
        // The load prints one JSON line with the entry count and the playlist id.
        QCOMPARE(run.out.value(0), QByteArray(R"({"entries":1,"playlist_id":"asked"})"));
        QStringList fetched;
        // The fixture server logs every request path, so a fetch of /due.m3u would show up here.
        for (const auto& request : m_server.requests())
            fetched.append(QString::fromUtf8(request.path));
        QVERIFY2(fetched.contains("/asked.m3u"), qPrintable(fetched.join(u' ')));
        QVERIFY2(!fetched.contains("/due.m3u"), qPrintable(fetched.join(u' ')));
    }
};

STELLACAST_TEST_MAIN(TestM3uCli)
#include "test_m3u_cli.moc"
