/*
 * Drives the Xtream account load end to end against a local fixture server. Each test sets answers
 * on a FixtureXtreamServer, builds a playlist that points at its host, and runs loadAccount
 * through a PlaylistParserService. It then checks the XtreamLoad that comes back (its error, its
 * batches and its result) or the requests the server recorded. Every _data slot adds columns that
 * the slot of the same name QFETCHes in the same order and types. Each test builds its own server
 * and service, so no state carries from one row to the next.
 */
#include <QRegularExpression>
#include <QTcpServer>
#include <QUuid>

#include "core/utils/error.h"
#include "fixture_xtream_server.h"
#include "test_main.h"
#include "xtream_test_support.h"

using namespace stellacast;
using namespace stellacast::test;

namespace {

// Linear scan that returns the first record whose name matches exactly, or nullptr. The pointer
// points into the caller's list, so it is only valid while that list lives unchanged.
const ChannelItem* byName(const QList<ChannelItem>& records, const QString& name) {
    for (const auto& record : records)
        if (record.name == name) return &record;
    return nullptr;
}

// An account whose only non-empty list is one live stream list.
void serveLive(FixtureXtreamServer& server, const QByteArray& streams,
               const QByteArray& categories = "[]") {
    // The categories default to an empty array, so live records get no names from a category map.
    // The fixture's other lists keep whatever the server answers by default.
    server.setJson(QStringLiteral("get_live_categories"), categories);
    server.setJson(QStringLiteral("get_live_streams"), streams);
}

}  // namespace

// Qt Test runs each private slot as one test function. Q_OBJECT and the moc include at the end of
// the file make the slots visible to it.
class TestXtreamLoad : public QObject {
    Q_OBJECT

private slots:
    // Loads the full sample account and checks field mapping, batch order, request shape and the
    // user agent.
    void loadsTheSampleAccountInDeliveryOrder() {
        FixtureXtreamServer server;
        server.useSamples();
        PlaylistParserService service;
        // The trailing slash on the host is deliberate: the request checks below prove that only
        // one "/" ends up before player_api.php.
        const Playlist playlist = xtreamPlaylist(server.host() + "/");
        const XtreamLoad load = loadAccount(service, playlist);
        QCOMPARE(load.error, std::nullopt);
        // One batch per list that yielded records, checked here as 5 live, then 3 movies, then 2
        // series.
        QCOMPARE(load.batches.size(), 3);
        QCOMPARE(load.batches[0].size(), 5);  // null and 7 are not objects
        QCOMPARE(load.batches[1].size(), 3);
        QCOMPARE(load.batches[2].size(), 2);
        QList<ChannelItem> delivered;
        for (const auto& batch : load.batches) delivered += batch;
        // The result must equal the batches joined in delivery order, with nothing reordered or
        // added.
        QCOMPARE(load.result, delivered);

        const QString base = server.host();
        // Username, password and the separating slashes appear raw in stream paths. The query
        // string, by contrast, encodes the same password.
        const QString secret = QStringLiteral("demo/p4ss w/rd&=x/");
        const ChannelItem* news = byName(load.result, "News 24");
        QVERIFY(news);
        QCOMPARE(news->category, ContentCategory::live);
        QCOMPARE(news->streamUrl, base + "/live/" + secret + "101.m3u8");
        QCOMPARE(news->streamId, QStringLiteral("101"));
        QCOMPARE(news->groupName, QStringLiteral("News"));
        // groupOrder is the category's position in the categories list and sortHint comes from the
        // item's num. Both are 0 and 1 here for the first category.
        QCOMPARE(news->groupOrder, 0);
        QCOMPARE(news->sortHint, 1);
        QCOMPARE(news->logoUrl, QStringLiteral("http://img.example/news.png"));
        QCOMPARE(news->playlistId, QStringLiteral("xt"));

        const ChannelItem* sport = byName(load.result, "Sport One");
        QCOMPARE(sport->groupName, QStringLiteral("Sports"));  // category 5 meets "5"... as number
        QCOMPARE(sport->groupOrder, 1);
        QCOMPARE(sport->sortHint, 2);
        QCOMPARE(sport->logoUrl, QStringLiteral(""));  // an empty icon stays empty

        const ChannelItem* kids = byName(load.result, "Kids TV");
        QCOMPARE(kids->streamId, QStringLiteral("103"));
        // streamId is normalised to "103" while the URL keeps the id text exactly as the server
        // sent it.
        QCOMPARE(kids->streamUrl, base + "/live/" + secret + "103.0.m3u8");  // as sent
        QCOMPARE(kids->groupName, QStringLiteral("Kids"));                   // " 12.0 " meets 12
        // groupOrder counts positions among object entries of the category list, so a non-object
        // entry shifts nothing.
        QCOMPARE(kids->groupOrder, 3);  // the skipped object still counts, the text does not
        QCOMPARE(kids->sortHint, 3);
        QCOMPARE(kids->logoUrl, QStringLiteral("http://img.example/kids.png"));

        const ChannelItem* mystery = byName(load.result, "Mystery");
        // An id that no category names yields the generated "Category <id>" name and no order.
        QCOMPARE(mystery->groupName, QStringLiteral("Category 77"));
        QCOMPARE(mystery->groupOrder, std::nullopt);
        QCOMPARE(mystery->sortHint, std::nullopt);

        const ChannelItem* unknown = byName(load.result, "Unknown");
        QVERIFY(unknown);
        // With no category id at all there is neither a group name nor a fallback name.
        QCOMPARE(unknown->groupName, std::nullopt);
        QCOMPARE(unknown->sortHint, std::nullopt);

        const ChannelItem* heist = byName(load.result, "The Heist");
        QCOMPARE(heist->category, ContentCategory::movie);
        QCOMPARE(heist->streamUrl, base + "/movie/" + secret + "201.mkv");
        QCOMPARE(heist->groupName, QStringLiteral("Action"));
        const ChannelItem* quiet = byName(load.result, "Quiet Rooms");
        QCOMPARE(quiet->groupName, QStringLiteral("Festival Picks"));  // the item's own name wins
        QCOMPARE(quiet->groupOrder, 1);
        QCOMPARE(byName(load.result, "No Extension")->streamUrl,
                 base + "/movie/" + secret + "203.mp4");

        const ChannelItem* harbour = byName(load.result, "Harbour Watch");
        QCOMPARE(harbour->category, ContentCategory::series);
        // Series records have no playable URL and no streamId; seriesId identifies them instead.
        QCOMPARE(harbour->streamUrl, QString());
        QCOMPARE(harbour->seriesId, QStringLiteral("301"));
        QCOMPARE(harbour->seriesTitle, QStringLiteral("Harbour Watch"));
        QCOMPARE(harbour->groupName, QStringLiteral("Crime Series"));
        QCOMPARE(harbour->logoUrl, QStringLiteral("http://img.example/harbour.jpg"));
        QCOMPARE(harbour->streamId, std::nullopt);
        const ChannelItem* untold = byName(load.result, "Untold");
        QCOMPARE(untold->groupName, std::nullopt);
        QCOMPARE(untold->logoUrl, std::nullopt);

        // One "/" before player_api.php; the query keys in order, the password encoded.
        const auto requests = server.http().requests();
        QVERIFY(!requests.isEmpty());
        // The first recorded request is the login. The space in the password becomes "+", and "/",
        // "&" and "=" are percent-encoded.
        QCOMPARE(requests.first().path,
                 QByteArray("/player_api.php?username=demo&password=p4ss+w%2Frd%26%3Dx"));
        for (const auto& request : requests) QVERIFY(!request.path.startsWith("//"));
        // Each list and category action is requested exactly once per load, with no retries.
        QCOMPARE(server.count("get_live_streams"), 1);
        QCOMPARE(server.count("get_series_categories"), 1);
        const auto last = requests.last().headers;
        // The checked user agent is the one on the last request, which shows it holds through the
        // whole load and not only on the login.
        QCOMPARE(last.value("user-agent"), "Mozilla/5.0 (compatible; Stellacast/1.0)");
    }

    // Ids are random (version 4) UUIDs made on every load. Two loads of the same two streams
    // therefore give four distinct ids, so ids never come from stream_id.
    void everyLoadMakesNewIds() {
        FixtureXtreamServer server;
        serveLive(server, j("[{'name':'A','stream_id':1},{'name':'B','stream_id':2}]"));
        PlaylistParserService service;
        const auto first = loadAccount(service, xtreamPlaylist(server.host())).result;
        const auto second = loadAccount(service, xtreamPlaylist(server.host())).result;
        QCOMPARE(first.size(), 2);
        QCOMPARE(second.size(), 2);
        QSet<QString> ids;
        for (const auto& record : first + second) {
            QCOMPARE(QUuid(record.id).version(), QUuid::Random);
            ids.insert(record.id);
        }
        QCOMPARE(ids.size(), 4);
    }

    // The same JSON value feeds both stream_id and num. Ids keep any scalar as text, while hints
    // need a value that is a whole int after truncation.
    void idsAndSortHints_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<std::optional<int>>("sortHint");
        using Id = std::optional<QString>;
        using Hint = std::optional<int>;
        QTest::newRow("number") << QByteArray("12") << Id("12") << Hint(12);
        // A JSON number 12.0 gives id "12" and hint 12. Quoted text "12.0" also gives id "12" but
        // no hint, because text must read as an integer.
        QTest::newRow("fraction") << QByteArray("12.0") << Id("12") << Hint(12);
        QTest::newRow("text fraction") << QByteArray("\"12.0\"") << Id("12") << Hint();
        QTest::newRow("padded text") << QByteArray("\" 7 \"") << Id("7") << Hint(7);
        // Fractions truncate toward zero, so -3.7 gives id "-3" and hint -3.
        QTest::newRow("negative fraction") << QByteArray("-3.7") << Id("-3") << Hint(-3);
        QTest::newRow("word") << QByteArray("\" abc \"") << Id("abc") << Hint();
        QTest::newRow("blank") << QByteArray("\"  \"") << Id() << Hint();
        QTest::newRow("null") << QByteArray("null") << Id() << Hint();
        // Twenty digits overflow int, so no hint is made, yet the id keeps every digit.
        QTest::newRow("huge") << QByteArray("12345678901234567890") << Id("12345678901234567890")
                              << Hint();
        QTest::newRow("true") << QByteArray("true") << Id("true") << Hint();
    }
    void idsAndSortHints() {
        QFETCH(QByteArray, value);
        QFETCH(std::optional<QString>, id);
        QFETCH(std::optional<int>, sortHint);
        FixtureXtreamServer server;
        // The value bytes are spliced in raw, so each row's literal lands in the JSON as that JSON
        // type.
        serveLive(server, "[{\"name\":\"A\",\"stream_id\":" + value + ",\"num\":" + value + "}]");
        PlaylistParserService service;
        const XtreamLoad load = loadAccount(service, xtreamPlaylist(server.host()));
        QCOMPARE(load.error, std::nullopt);
        QCOMPARE(load.result.size(), 1);
        QCOMPARE(load.result[0].streamId, id);
        QCOMPARE(load.result[0].sortHint, sortHint);
    }

    // Covers how an item's category fields meet the category list to give a group name and order.
    void groups_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QByteArray>("categories");
        QTest::addColumn<std::optional<QString>>("group");
        QTest::addColumn<std::optional<int>>("order");
        using G = std::optional<QString>;
        using O = std::optional<int>;
        // Positions 0, 1 and 2; ids mix number and text forms, and the third name is blank.
        const QByteArray cats =
            j("[{'category_id':'4','category_name':'Four'},"
              "{'category_id':5,'category_name':'Five'},"
              "{'category_id':'6','category_name':' '}]");
        QTest::newRow("number meets text")
            << QByteArray(j("'category_id':4")) << cats << G("Four") << O(0);
        QTest::newRow("text meets number")
            << QByteArray(j("'category_id':'5'")) << cats << G("Five") << O(1);
        // The first entry of category_ids wins over category_id, and text "5.0" still matches
        // number 5, giving Five at position 1.
        QTest::newRow("category_ids first")
            << QByteArray(j("'category_ids':['5.0',4],'category_id':4")) << cats << G("Five")
            << O(1);
        QTest::newRow("empty category_ids")
            << QByteArray(j("'category_ids':[],'category_id':4")) << cats << G("Four") << O(0);
        // A null first entry in category_ids counts as no id, so the item falls back to
        // category_id.
        QTest::newRow("null first id falls back")
            << QByteArray(j("'category_ids':[null],'category_id':'4'")) << cats << G("Four")
            << O(0);
        // The item's own category_name replaces the map name, but the order still comes from the
        // map position of id 5.
        QTest::newRow("own name with map order")
            << QByteArray(j("'category_id':5,'category_name':'Mine'")) << cats << G("Mine") << O(1);
        // An own name with no id is kept untrimmed, and with no id there is no order.
        QTest::newRow("own name without id")
            << QByteArray(j("'category_name':' Mine '")) << cats << G(" Mine ") << O();
        // A blank own name is ignored and the map name is used instead.
        QTest::newRow("blank own name")
            << QByteArray(j("'category_id':4,'category_name':'  '")) << cats << G("Four") << O(0);
        QTest::newRow("blank map name") << QByteArray(j("'category_id':6")) << cats
                                        << G("Category 6") << O();  // never entered in the map
        QTest::newRow("unknown id")
            << QByteArray(j("'category_id':7")) << cats << G("Category 7") << O();
        QTest::newRow("no id") << QByteArray(j("'x':1")) << cats << G() << O();
        // A categories answer that is not an array leaves the map empty, so the name is the
        // generated fallback.
        QTest::newRow("categories not an array")
            << QByteArray(j("'category_id':4")) << QByteArray(j("{'4':'Four'}")) << G("Category 4")
            << O();
        // Both entries share id 4 in different forms; the later one replaces the earlier, name and
        // position 1 included.
        QTest::newRow("duplicate id keeps the later")
            << QByteArray(j("'category_id':4"))
            << QByteArray(j("[{'category_id':4,'category_name':'A'},{'category_id':'4','category_"
                            "name':'B'}]"))
            << G("B") << O(1);
    }
    void groups() {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, categories);
        QFETCH(std::optional<QString>, group);
        QFETCH(std::optional<int>, order);
        FixtureXtreamServer server;
        serveLive(server, "[{\"name\":\"A\",\"stream_id\":1," + item + "}]", categories);
        PlaylistParserService service;
        const XtreamLoad load = loadAccount(service, xtreamPlaylist(server.host()));
        QCOMPARE(load.result.size(), 1);
        QCOMPARE(load.result[0].groupName, group);
        QCOMPARE(load.result[0].groupOrder, order);
    }

    // Each bad answer ends in its outcome without a crash, and no message shows the password.
    void failures_data() {
        // Each row sets the host, username, login answer and list answers, plus the prefix the
        // error must start with.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("loginAction");  // what the login answer is set to
        QTest::addColumn<QString>("lists");        // what every list answers
        QTest::addColumn<QString>("message");      // a prefix
        QTest::newRow("no host") << ""
                                 << "demo"
                                 << "ok"
                                 << "ok"
                                 << "Host and username required";
        // A host of only "/" counts as no host at all.
        QTest::newRow("host only a slash") << "/"
                                           << "demo"
                                           << "ok"
                                           << "ok"
                                           << "Host and username required";
        QTest::newRow("no username") << "server"
                                     << ""
                                     << "ok"
                                     << "ok"
                                     << "Host and username required";
        QTest::newRow("login without user_info") << "server"
                                                 << "demo"
                                                 << "{}"
                                                 << "ok"
                                                 << "Invalid credentials";
        // Login passes only when user_info is an object. Null, missing, HTML and array answers all
        // read as bad credentials.
        QTest::newRow("login user_info null") << "server"
                                              << "demo"
                                              << "null-info"
                                              << "ok"
                                              << "Invalid credentials";
        QTest::newRow("login html") << "server"
                                    << "demo"
                                    << "html"
                                    << "ok"
                                    << "Invalid credentials";
        QTest::newRow("login array") << "server"
                                     << "demo"
                                     << "[]"
                                     << "ok"
                                     << "Invalid credentials";
        // An HTTP error status on login is reported as a connection failure, not as bad
        // credentials.
        QTest::newRow("login 500") << "server"
                                   << "demo"
                                   << "500"
                                   << "ok"
                                   << "Cannot connect: ";
        QTest::newRow("refused") << "refused"
                                 << "demo"
                                 << "ok"
                                 << "ok"
                                 << "Cannot connect: Connection refused";
        QTest::newRow("unresolvable") << "http://no-such-host.invalid"
                                      << "demo"
                                      << "ok"
                                      << "ok"
                                      << "Cannot connect: ";
        // Login with auth 0 is not rejected; the load goes on, and empty lists end it with the
        // zero-channel message.
        QTest::newRow("failed auth, empty lists") << "server"
                                                  << "demo"
                                                  << "auth0"
                                                  << "[]"
                                                  << "Server returned 0 channels.";
        QTest::newRow("lists fail with 500") << "server"
                                             << "demo"
                                             << "ok"
                                             << "500"
                                             << "Server returned 0 channels.";
        QTest::newRow("lists html") << "server"
                                    << "demo"
                                    << "ok"
                                    << "html"
                                    << "Server returned 0 channels.";
        QTest::newRow("lists truncated") << "server"
                                         << "demo"
                                         << "ok"
                                         << "truncated"
                                         << "Server returned 0 channels.";
        QTest::newRow("lists are objects") << "server"
                                           << "demo"
                                           << "ok"
                                           << "object"
                                           << "Server returned 0 channels.";
        QTest::newRow("lists of nulls and numbers") << "server"
                                                    << "demo"
                                                    << "ok"
                                                    << "junk"
                                                    << "Server returned 0 channels.";
        // Nesting 10000 arrays deep must fail cleanly as a list answer and not break the load.
        QTest::newRow("lists nested 10000 deep") << "server"
                                                 << "demo"
                                                 << "ok"
                                                 << "deep"
                                                 << "Server returned 0 channels.";
        QTest::newRow("lists with 1e400") << "server"
                                          << "demo"
                                          << "ok"
                                          << "1e400"
                                          << "Server returned 0 channels.";
        QTest::newRow("lists in corrupt gzip") << "server"
                                               << "demo"
                                               << "ok"
                                               << "bad gzip"
                                               << "Server returned 0 channels.";
    }
    // Runs one failure row and checks that the load errs, reports the expected prefix and delivers
    // no batches.
    void failures() {
        QFETCH(QString, host);
        QFETCH(QString, username);
        QFETCH(QString, loginAction);
        QFETCH(QString, lists);
        QFETCH(QString, message);
        FixtureXtreamServer server;
        // Maps each row's kind to a canned response; any other kind, such as "{}" or "[]", goes
        // out verbatim with status 200.
        const auto answer = [](const QString& kind) -> FixtureResponse {
            if (kind == "null-info") return {200, j("{'user_info':null}")};
            if (kind == "auth0") return {200, j("{'user_info':{'auth':0}}")};
            if (kind == "html") return {200, "<html><body>Welcome</body></html>"};
            if (kind == "500") return {500, j("{'user_info':{}}")};
            if (kind == "truncated") return {200, j("[{'name':'A','stream_id':1},{'name':'B")};
            if (kind == "object") return {200, j("{'name':'A','stream_id':1}")};
            if (kind == "junk") return {200, "[null, 1, \"x\", [], true]"};
            if (kind == "deep") return {200, QByteArray(10000, '[') + QByteArray(10000, ']')};
            if (kind == "1e400") return {200, j("[{'name':'A','stream_id':1e400}]")};
            if (kind == "bad gzip") {
                // The body is plain text but is labelled gzip, so decoding it fails.
                FixtureResponse corrupt{200, "[{'name':'A','stream_id':1}]"};
                corrupt.rawContentEncoding = "gzip";
                return corrupt;
            }
            return {200, kind.toUtf8()};
        };
        // The login request carries no action, so its answer is set under the empty action.
        if (loginAction != "ok") server.setAnswer("", answer(loginAction));
        if (lists != "ok")
            for (const char* action : {"get_live_streams", "get_vod_streams", "get_series"})
                server.setAnswer(action, answer(lists));
        else
            serveLive(server, j("[{'name':'A','stream_id':1}]"));
        QString realHost = host;
        if (host == "server") realHost = server.host();
        // The listener only exists to claim a free local port. It is destroyed when the block
        // ends, which closes the port so the connection is refused.
        if (host == "refused") {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            realHost = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        }
        Playlist playlist = xtreamPlaylist(realHost);
        playlist.xtreamUsername = username;
        PlaylistParserService service;
        const XtreamLoad load = loadAccount(service, playlist);
        // The load must end in an error and not in a result.
        QVERIFY2(load.error.has_value(), "the load succeeded");
        QVERIFY2(load.error->startsWith(message), qPrintable(*load.error));
        // The password must not leak into the message, neither raw nor in its query-encoded form.
        QVERIFY(!load.error->contains("p4ss"));
        QVERIFY(!load.error->contains("rd%26"));
        QVERIFY(load.batches.isEmpty());
    }

    // The login answer is held back for 30 s. The load must give up with a message that names a
    // 12-second limit and return within a window around that limit.
    void aSlowLoginEndsTheLoadWithinItsLimit() {
        FixtureXtreamServer server;
        FixtureResponse slow{200, j("{'user_info':{}}")};
        slow.delayMs = 30000;
        server.setAnswer("", slow);
        PlaylistParserService service;
        QElapsedTimer clock;
        clock.start();
        const XtreamLoad load = loadAccount(service, xtreamPlaylist(server.host()));
        QVERIFY(load.error && load.error->startsWith("Cannot connect: "));
        QVERIFY(load.error->contains("12 seconds"));
        QVERIFY2(clock.elapsed() >= 11500 && clock.elapsed() < 25000,
                 qPrintable(QString::number(clock.elapsed())));
    }

    // One list failing takes nothing from the others; gzip and bad bytes are taken in stride.
    void listsFailAlone() {
        FixtureXtreamServer server;
        // A failing live list adds no batch, so movies come first and series second.
        server.setAnswer("get_live_streams", {500, "oops"});
        FixtureResponse movies{200, "[{\"name\":\"Caf\xC3\xA9 \xFF\",\"stream_id\":9}]"};
        // The movie list is sent gzip-compressed and must be decoded before parsing. Its bad byte
        // becomes the replacement character.
        movies.gzip = true;
        server.setAnswer("get_vod_streams", movies);
        FixtureResponse series{200, j("[{'name':'S','series_id':3}]")};
        // The series answer is delayed 300 ms and is still expected as the second batch.
        series.delayMs = 300;
        server.setAnswer("get_series", series);
        // Category text that is not JSON leaves the movies loaded without group names.
        server.setAnswer("get_vod_categories", {200, "not json"});
        PlaylistParserService service;
        const XtreamLoad load = loadAccount(service, xtreamPlaylist(server.host()));
        QCOMPARE(load.error, std::nullopt);
        QCOMPARE(load.batches.size(), 2);
        QCOMPARE(load.batches[0].first().name, QStringLiteral("Caf\u00e9 \ufffd"));
        QCOMPARE(load.batches[1].first().seriesId, QStringLiteral("3"));
    }

    // Each row's expected text fixes how many replacement characters a bad sequence yields. The
    // valid four-byte row must decode to one character outside the Basic Multilingual Plane.
    void malformedUtf8IsReplaced_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stray byte") << QByteArray(
                                           "a\xFF"
                                           "b")
                                    << QStringLiteral("a\ufffdb");
        QTest::newRow("cut sequence") << QByteArray("\xE2\x82x") << QStringLiteral("\ufffdx");
        QTest::newRow("surrogate")
            << QByteArray("\xED\xA0\x80") << QStringLiteral("\ufffd\ufffd\ufffd");
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << QStringLiteral("\ufffd\ufffd");
        QTest::newRow("four bytes")
            << QByteArray("\xF0\x9F\x8E\xAC") << QStringLiteral("\U0001F3AC");
    }
    void malformedUtf8IsReplaced() {
        QFETCH(QByteArray, name);
        QFETCH(QString, expected);
        FixtureXtreamServer server;
        serveLive(server, "[{\"name\":\"" + name + "\",\"stream_id\":1}]");
        PlaylistParserService service;
        const XtreamLoad load = loadAccount(service, xtreamPlaylist(server.host()));
        QCOMPARE(load.result.size(), 1);
        QCOMPARE(load.result[0].name, expected);
    }

    // Long lists are parsed in runs of items; the list still counts as one document.
    void longLists_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<QByteArray>("tail");  // what follows the items
        QTest::addColumn<int>("records");
        QTest::newRow("one run") << 10 << QByteArray("]") << 10;
        QTest::newRow("runs and a bit") << 4500 << QByteArray("]") << 4500;
        QTest::newRow("exact runs") << 4000 << QByteArray(" ]\n") << 4000;
        QTest::newRow("comma before the end") << 4000 << QByteArray(",]") << 0;
        QTest::newRow("cut off") << 4500 << QByteArray("") << 0;
        QTest::newRow("bad item late") << 4500 << QByteArray(",{\"name\":}]") << 0;
        QTest::newRow("text after the end") << 4500 << QByteArray("]x") << 0;
        // Brackets and an escaped quote inside a string value must not be taken as structure, so
        // 4500 + 1 records load.
        QTest::newRow("brackets in names")
            << 4500 << QByteArray(",{\"name\":\"],[{\\\"\"}]") << 4501;
    }
    void longLists() {
        QFETCH(int, items);
        QFETCH(QByteArray, tail);
        QFETCH(int, records);
        QByteArray list = "[";
        for (int i = 0; i < items; ++i)
            list += (i ? "," : "") + QByteArray("{\"name\":\"N") + QByteArray::number(i) +
                    "\",\"stream_id\":" + QByteArray::number(i) + "}";
        // The tail follows the last item directly, so a tail starting with "," adds an item or a
        // syntax fault.
        list += tail;
        FixtureXtreamServer server;
        serveLive(server, list);
        // One series record keeps the load from failing when the live list yields nothing, which
        // is why the expected total is records + 1.
        server.setJson("get_series", "[{\"name\":\"S\"}]");  // so that the load ends well
        PlaylistParserService service;
        const XtreamLoad load = loadAccount(service, xtreamPlaylist(server.host()));
        QCOMPARE(load.result.size(), records + 1);
        if (records > 0) {
            // Live records come before series ones, so index items - 1 is the last live record.
            QCOMPARE(load.result[items - 1].name, "N" + QString::number(items - 1));
            QCOMPARE(load.result[items - 1].streamId, QString::number(items - 1));
        }
    }

    // An M3U playlist whose URL is a get.php link with username and password is loaded as that
    // Xtream account. The account's stream URLs are built from the link's host and credentials.
    void anXtreamLinkLoadsAsTheAccount() {
        FixtureXtreamServer server;
        serveLive(server, j("[{'name':'A','stream_id':1}]"));
        Playlist playlist;
        playlist.id = "link";
        playlist.type = PlaylistType::m3u;
        playlist.m3uUrl = server.host() + "/get.php?username=demo&password=pw&type=m3u_plus";
        playlist.createdAt = Timestamp::now();
        PlaylistParserService service;
        const XtreamLoad load = loadAccount(service, playlist);
        QCOMPARE(load.error, std::nullopt);
        QCOMPARE(load.result.first().streamUrl, server.host() + "/live/demo/pw/1.m3u8");
    }

    // Expiry reads user_info.exp_date as text or number. Zero, negative, blank, null, fractional
    // text or a missing or non-object user_info all give no date.
    void expiry_data() {
        QTest::addColumn<QByteArray>("login");
        QTest::addColumn<qint64>("seconds");  // 0: no date
        QTest::newRow("text") << QByteArray(j("{'user_info':{'exp_date':'1767225600'}}"))
                              << qint64(1767225600);
        QTest::newRow("number") << QByteArray(j("{'user_info':{'exp_date':1767225600}}"))
                                << qint64(1767225600);
        QTest::newRow("zero") << QByteArray(j("{'user_info':{'exp_date':'0'}}")) << qint64(0);
        QTest::newRow("negative") << QByteArray(j("{'user_info':{'exp_date':-5}}")) << qint64(0);
        QTest::newRow("empty") << QByteArray(j("{'user_info':{'exp_date':''}}")) << qint64(0);
        QTest::newRow("null") << QByteArray(j("{'user_info':{'exp_date':null}}")) << qint64(0);
        QTest::newRow("fraction") << QByteArray(j("{'user_info':{'exp_date':'17.5'}}"))
                                  << qint64(0);
        QTest::newRow("no user_info") << QByteArray(j("{'server_info':{}}")) << qint64(0);
        QTest::newRow("user_info text") << QByteArray(j("{'user_info':'x'}")) << qint64(0);
        QTest::newRow("html") << QByteArray("<html/>") << qint64(0);
    }
    void expiry() {
        QFETCH(QByteArray, login);
        QFETCH(qint64, seconds);
        FixtureXtreamServer server;
        server.setJson("", login);
        PlaylistParserService service;
        // awaitTask blocks until the returned task finishes and yields its value.
        const auto expiry =
            awaitTask(service.fetchXtreamAccountExpiry(xtreamPlaylist(server.host())));
        if (seconds == 0) {
            QCOMPARE(expiry, std::nullopt);
        } else {
            QVERIFY(expiry);
            QCOMPARE(expiry->toSecsSinceEpoch(), seconds);
            // The date comes back in local time while still matching the given epoch seconds.
            QCOMPARE(expiry->timeSpec(), Qt::LocalTime);
        }
    }

    // With no username no request is made at all, and a refused host gives no date rather than an
    // error.
    void expiryWithoutAccountAsksNothing() {
        FixtureXtreamServer server;
        Playlist playlist = xtreamPlaylist(server.host());
        playlist.xtreamUsername.reset();
        PlaylistParserService service;
        QCOMPARE(awaitTask(service.fetchXtreamAccountExpiry(playlist)), std::nullopt);
        FixtureXtreamServer down;
        Playlist refused = xtreamPlaylist("http://127.0.0.1:1");
        QCOMPARE(awaitTask(service.fetchXtreamAccountExpiry(refused)), std::nullopt);
        // The refused playlist points at another port, so this count only shows that the account
        // without a username asked nothing.
        QCOMPARE(server.apiRequests().size(), 0);
    }
};

STELLACAST_TEST_MAIN(TestXtreamLoad)
#include "test_xtream_load.moc"
