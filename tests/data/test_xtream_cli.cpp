/*
 * Runs the built command-line tool (the STELLACAST_CLI path) as a child process against a
 * FixtureXtreamServer and checks its JSON-line output, its exit codes, and that the password never
 * appears on stdout or stderr. cli() collects one run, object() parses one output line, and
 * ingest() stores an account and pulls the new playlist id from stderr. The playlists, details,
 * epg, expiry and episodes-fetch commands are then called with that id, so they only work after
 * ingest has succeeded. initTestCase sets TZ so the child processes format local times in New York
 * time.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <ctime>

#include "fixture_xtream_server.h"
#include "test_main.h"
#include "xtream_test_support.h"

using namespace stellacast;
using namespace stellacast::test;

namespace {

// A distinctive password that every leak check searches for in the tool's output.
const QString kPassword = QStringLiteral("Pw-9f3x!k");

// The result of one tool run: exitCode stays -1 after a crash or a kill, and out holds stdout
// split into lines.
struct Run {
    int exitCode = -1;
    QList<QByteArray> out;
    QByteArray err;
    QByteArray all;  // stdout and stderr
};

Run cli(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(STELLACAST_CLI), args);
    // Waits 90 s, then kills the process, so a hung command fails the test instead of blocking it.
    // A killed process has no normal exit and so gets -1.
    if (!process.waitForFinished(90000)) process.kill();
    Run run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QByteArray out = process.readAllStandardOutput();
    run.out = out.split('\n');
    // The final newline would leave an empty last element; dropping it makes out.size() count
    // lines, e.g. "a\nb\n" gives ["a","b"].
    if (!run.out.isEmpty() && run.out.last().isEmpty()) run.out.removeLast();
    run.err = process.readAllStandardError();
    // Joins both streams so one contains() call checks the whole run for a leak.
    run.all = out + run.err;
    return run;
}

QJsonObject object(const QByteArray& line) {
    // A line that is not a JSON object gives an empty object, so a lookup then returns an empty
    // string instead of failing.
    return QJsonDocument::fromJson(line).object();
}

// Stores and loads the account; answers the new playlist's id.
QString ingest(const QStringList& args) {
    const Run run = cli(QStringList{"ingest"} + args);
    // Prints stderr when the command failed, to show the cause; the id search below still runs.
    if (run.exitCode != 0) qWarning("%s", run.err.constData());
    // Takes the hex-and-hyphen id printed before a colon on stderr; it returns an empty string
    // when no such text is there, and callers check for that.
    const auto match = QRegularExpression(QStringLiteral("ingested ([0-9a-f-]+):"))
                           .match(QString::fromUtf8(run.err));
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

class TestXtreamCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // tzset makes this process read the new zone too; child processes inherit TZ through the
        // environment.
        qputenv("TZ", "America/New_York");  // the commands' children inherit it
        tzset();
    }

    void parsePrintsTheAccountInDeliveryOrder() {
        FixtureXtreamServer server;
        server.useSamples();
        const QString link = server.host() + "/get.php?username=demo&password=" + kPassword +
                             "&type=m3u_plus&output=ts";
        // Expects one JSON line for each of the ten sample entries, in the order the server
        // delivers them.
        const Run run = cli({"parse", link, "--playlist-id", "p1"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.size(), 10);
        QStringList names;
        for (const auto& line : run.out) names << object(line).value("name").toString();
        QCOMPARE(names,
                 (QStringList{"News 24", "Sport One", "Kids TV", "Mystery", "Unknown", "The Heist",
                              "Quiet Rooms", "No Extension", "Harbour Watch", "Untold"}));
        const QJsonObject news = object(run.out.first());
        QCOMPARE(news.value("playlist_id").toString(), QStringLiteral("p1"));
        // The stream URL is built from the host, the username, the password and the stream id with
        // .m3u8, so the password legitimately appears on stdout but must stay out of stderr.
        QCOMPARE(news.value("stream_url").toString(),
                 server.host() + "/live/demo/" + kPassword + "/101.m3u8");
        QCOMPARE(news.value("stream_id").toString(), QStringLiteral("101"));
        QCOMPARE(news.value("group_name").toString(), QStringLiteral("News"));
        QCOMPARE(object(run.out.last()).value("category").toString(), QStringLiteral("series"));
        QVERIFY(!run.err.contains(kPassword.toUtf8()));
    }

    void parseFailuresKeepThePasswordOut_data() {
        // The "empty" row matches no branch below, so the server keeps its default answers and has
        // no samples loaded.
        QTest::addColumn<QString>("login");  // "refused", "500", "html", "slow-list"
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("refused") << "refused"
                                 << QByteArray(
                                        j("{'error': 'Cannot connect: Connection refused'}"));
        QTest::newRow("html") << "html" << QByteArray(j("{'error': 'Invalid credentials'}"));
        QTest::newRow("error status") << "500" << QByteArray();
        QTest::newRow("nothing listed")
            << "empty" << QByteArray(j("{'error': 'Server returned 0 channels.'}"));
    }
    void parseFailuresKeepThePasswordOut() {
        QFETCH(QString, login);
        QFETCH(QByteArray, line);
        FixtureXtreamServer server;
        QString host = server.host();
        QTcpServer closed;
        // Listens on a free port and closes it at once, so the connection attempt to that port is
        // refused.
        if (login == "refused") {
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            host = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
            closed.close();
        } else if (login == "html") {
            server.setAnswer("", {200, "<html><body>Login</body></html>"});
        } else if (login == "500") {
            // Answers with status 500 and a body that contains the password, to prove the tool
            // does not repeat the server's error text.
            server.setAnswer(
                "", {500, "Internal error at /player_api.php?password=" + kPassword.toUtf8()});
        }
        const Run run = cli({"parse", host + "/get.php?username=demo&password=" + kPassword});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out.size(), 1);
        // The 500 row has no fixed line, so only the "Cannot connect: " start of its message is
        // compared.
        if (!line.isEmpty())
            QCOMPARE(run.out.first(), line);
        else
            QVERIFY(run.out.first().startsWith(j("{'error': 'Cannot connect: ")));
        // The check covers stdout and stderr together, and a failure prints everything the tool
        // wrote.
        QVERIFY2(!run.all.contains(kPassword.toUtf8()), run.all.constData());
    }

    void ingestStoresTheAccountAndTheCommandsUseIt() {
        FixtureXtreamServer server;
        server.useSamples();
        // The host is given with a trailing slash.
        const QString id =
            ingest({"--xtream", server.host() + "/", "demo", kPassword, "--name", "Mine"});
        QVERIFY(!id.isEmpty());

        const Run playlists = cli({"playlists"});
        QVERIFY(!playlists.all.contains(kPassword.toUtf8()));
        bool listed = false;
        for (const auto& line : playlists.out) {
            const QJsonObject playlist = object(line);
            if (playlist.value("id").toString() != id) continue;
            listed = true;
            QCOMPARE(playlist.value("type").toString(), QStringLiteral("xtream"));
            QCOMPARE(playlist.value("name").toString(), QStringLiteral("Mine"));
        }
        QVERIFY(listed);
        const Run count = cli({"count"});
        QCOMPARE(count.exitCode, 0);

        const Run movie = cli({"details", id, "movie", "201"});
        QCOMPARE(movie.exitCode, 0);
        const QJsonObject details = object(movie.out.value(0));
        // The movie details object carries exactly nine keys.
        QCOMPARE(details.keys().size(), 9);
        QCOMPARE(details.value("rating").toDouble(), 7.4);
        QCOMPARE(details.value("cast").toArray().size(), 2);
        QCOMPARE(details.value("added").toString(), QStringLiteral("04/03/2021"));
        QVERIFY(details.value("trailer").isNull());
        // The details request used the stored password, which shows that ingest saved the secret
        // and that later commands read it back.
        QCOMPARE(server.apiRequests().last().queryItemValue("password"), kPassword);

        // An empty array from get_vod_info makes the tool print a single "null" line.
        server.setJson("get_vod_info", "[]");
        QCOMPARE(cli({"details", id, "movie", "201"}).out, QList<QByteArray>{"null"});
        const Run series = cli({"details", id, "series", "301"});
        QCOMPARE(object(series.out.value(0)).value("rating").toDouble(), 4.1);

        const Run guide = cli({"epg", id, "101", "--limit", "3"});
        QCOMPARE(guide.exitCode, 0);
        QCOMPARE(guide.out.size(), 3);
        QCOMPARE(guide.out.first(),
                 j("{'title':'Evening News','description':null,"
                   "'start':'2024-05-01T20:00:00.000Z','end':'2024-05-01T21:00:00.000Z'}"));
        QCOMPARE(server.apiRequests().last().queryItemValue("limit"), QStringLiteral("3"));
        // --now sends limit 4; the sample programmes are all in the past, so no current one is
        // found.
        QCOMPARE(cli({"epg", id, "101", "--now"}).out, QList<QByteArray>{"null"});  // long past
        QCOMPARE(server.apiRequests().last().queryItemValue("limit"), QStringLiteral("4"));

        // 1767225600 is midnight UTC on 1 January 2026: 19:00 the day before in New York.
        QCOMPARE(cli({"expiry", id}).out, QList<QByteArray>{"2025-12-31T19:00:00.000"});
        // An expiry date of '0' is reported as null.
        server.setJson("", j("{'user_info':{'exp_date':'0'}}"));
        QCOMPARE(cli({"expiry", id}).out, QList<QByteArray>{"null"});

        const Run episodes = cli({"episodes-fetch", id, "301"});
        QCOMPARE(episodes.exitCode, 0);
        QCOMPARE(episodes.out.size(), 4);
        const QJsonObject first = object(episodes.out.first());
        // An episode id joins the playlist id, "_ep_" and the episode id.
        QCOMPARE(first.value("id").toString(), id + "_ep_4001");
        // The stored row's group (the load clears a group that holds a single series).
        QVERIFY(first.value("group_name").isNull());
        const QJsonObject third = object(episodes.out.at(2));
        QCOMPARE(third.value("name").toString(), QStringLiteral("Harbour Watch - S2E3"));
        QCOMPARE(third.value("logo_url").toString(),
                 QStringLiteral("http://img.example/harbour.jpg"));
        QVERIFY(!cli({"episodes", "301", "1"}).out.size());  // fetched, not stored
    }

    void ingestTurnsALinkIntoAnAccount() {
        FixtureXtreamServer server;
        server.useSamples();
        const QString id =
            ingest({server.host() + "/get.php?username=demo&password=" + kPassword + "&type=m3u"});
        QVERIFY(!id.isEmpty());
        const Run playlists = cli({"playlists"});
        for (const auto& line : playlists.out) {
            const QJsonObject playlist = object(line);
            if (playlist.value("id").toString() != id) continue;
            QCOMPARE(playlist.value("type").toString(), QStringLiteral("xtream"));
            QCOMPARE(playlist.value("xtream_host").toString(), server.host());
            QVERIFY(playlist.value("m3u_url").isNull());
        }
        QVERIFY(!playlists.all.contains(kPassword.toUtf8()));
    }

    void ingestFailureKeepsThePasswordOut() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Uses the same listen-then-close trick, so the port refuses the connection.
        const QString host = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        const Run run = cli({"ingest", "--xtream", host, "demo", kPassword});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains("Cannot connect: Connection refused"));
        QVERIFY(!run.all.contains(kPassword.toUtf8()));
    }
};

STELLACAST_TEST_MAIN(TestXtreamCli)
#include "test_xtream_cli.moc"
