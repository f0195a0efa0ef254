// The cloud client against the real stellacast-cloud and, for faults, a fixture server.
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "await_task.h"
#include "cloud_service_process.h"
#include "data/services/cloud/device_identity.h"
#include "data/services/cloud/dio_client.h"
#include "data/services/cloud/playlist_api_service.h"
#include "data/services/cloud/server_playlist_sync_service.h"
#include "data/services/local_database_service.h"
#include "fixture_http_server.h"
#include "in_memory_secure_store.h"
#include "test_main.h"

using namespace stellacast;
using test::awaitTask;
using test::failureOf;
using test::FixtureResponse;

namespace {

// Fixture response with the given status and body, sent as JSON.
FixtureResponse json(int status, const QByteArray& body) {
    FixtureResponse response{status, body};
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    return response;
}

// createdAt is taken at call time, so two calls give different creation times; the merge test
// relies on this to tell whether the stored time was kept. name, host, user and pass are the
// values bodyFieldOrder expects in the request body.
Playlist xtreamPlaylist() {
    Playlist playlist;
    playlist.id = QStringLiteral("local-1");
    playlist.name = QStringLiteral("Home");
    playlist.type = PlaylistType::xtream;
    playlist.xtreamHost = QStringLiteral("http://tv.example:8080");
    playlist.xtreamUsername = QStringLiteral("anna");
    playlist.xtreamPassword = QStringLiteral("secret");
    playlist.createdAt = Timestamp::now();
    return playlist;
}

// QJsonDocument::array() yields an empty array when the text is not a JSON array.
QJsonArray entries(const QByteArray& text) {
    return QJsonDocument::fromJson(text).array();
}

}  // namespace

// m_store is shared by every slot; init clears it and deletes the database file, so each slot
// starts with no stored identity, no tokens and no stored playlists.
class TestCloudClient : public QObject {
    Q_OBJECT

    test::InMemorySecureStore m_store;

private slots:
    void init() {
        m_store.values.clear();
        QFile::remove(QDir(appDataDirectory()).filePath(QStringLiteral("stellacast.db")));
    }

    // Registration, the six actions and the list, end to end with the real service.
    void realServiceRoundTrip() {
        test::CloudServiceProcess cloud(QStringLiteral(STELLACAST_CLOUD_PATH));
        QVERIFY(cloud.isReady());
        DioClient client(cloud.url(), &m_store);
        DeviceIdentity identity(&m_store, client);
        // Registration stores the new device id and key in the secure store, as the two checks
        // below confirm.
        const auto device = awaitTask(identity.credentials());
        QVERIFY(device);
        // The id must be six colon-separated pairs of uppercase hex digits.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{2}(:[0-9A-F]{2}){5}$"))
                    .match(device->deviceId)
                    .hasMatch());
        // The two lowest bits of the first pair must be 1 and 0: "02" gives 2 & 3 = 2 and passes,
        // while "03" or "00" would fail.
        QCOMPARE(device->deviceId.left(2).toInt(nullptr, 16) & 3, 2);
        QVERIFY(device->deviceKey);
        QCOMPARE(m_store.values.value(QStringLiteral("device_id")), device->deviceId);
        QCOMPARE(m_store.values.value(QStringLiteral("device_key")), *device->deviceKey);

        PlaylistApiService api(client);
        const auto id =
            awaitTask(api.addPlaylist(device->deviceId, device->deviceKey, xtreamPlaylist()));
        QVERIFY(id);
        Playlist renamed = xtreamPlaylist();
        renamed.name = QStringLiteral("Renamed");
        awaitTask(api.updatePlaylist(device->deviceId, device->deviceKey, renamed, *id));
        // The first argument is the current PIN, and it is empty because no PIN is set yet.
        awaitTask(api.setPlaylistPin({}, device->deviceId, device->deviceKey,
                                     QStringLiteral("1234"), *id));
        // A wrong PIN on verify gives false rather than a failure.
        QVERIFY(!awaitTask(api.verifyPlaylistPin(device->deviceId, device->deviceKey,
                                                 QStringLiteral("9999"), *id)));
        QVERIFY(awaitTask(api.verifyPlaylistPin(device->deviceId, device->deviceKey,
                                                QStringLiteral("1234"), *id)));
        // A refused PIN action carries the service's own sentence.
        QCOMPARE(failureOf(api.removePlaylistPin(device->deviceId, device->deviceKey,
                                                 QStringLiteral("0000"), *id)),
                 QStringLiteral("Incorrect PIN."));
        const QJsonArray list = awaitTask(api.getPlaylists(device->deviceId, device->deviceKey));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0][QStringLiteral("name")].toString(), QStringLiteral("Renamed"));
        // has_pin comes back as a JSON boolean, which the merge below relies on.
        QCOMPARE(list[0][QStringLiteral("has_pin")].toBool(), true);

        // The merge of the answered list: a "srv_" playlist, synced and protected.
        LocalDatabaseService db(m_store);
        ServerPlaylistSyncService sync(db);
        awaitTask(sync.syncFromServer(list));
        // The merge stores the entry under "srv_" followed by the server id, keeping the server
        // id, the synced and PIN flags and the credentials.
        const auto stored = awaitTask(db.getPlaylist(QStringLiteral("srv_") + *id));
        QVERIFY(stored);
        QCOMPARE(stored->serverId, *id);
        QVERIFY(stored->cloudSynced && stored->hasPin);
        QCOMPARE(stored->xtreamPassword, QStringLiteral("secret"));

        awaitTask(api.deletePlaylist(device->deviceId, device->deviceKey, *id));
        QVERIFY(awaitTask(api.getPlaylists(device->deviceId, device->deviceKey)).isEmpty());
        // A wrong device key is refused: no list, so nothing to merge.
        QVERIFY(failureOf(api.getPlaylists(device->deviceId, QStringLiteral("WRONGKEY"))));
    }

    // A stored identifier the service already knows (no key yet): a new one, registered once.
    void alreadyRegisteredIdentifierIsReplaced() {
        test::CloudServiceProcess cloud(QStringLiteral(STELLACAST_CLOUD_PATH));
        QVERIFY(cloud.isReady());
        DioClient client(cloud.url(), &m_store);
        {
            DeviceIdentity first(&m_store, client);
            // The first identity registers and stores both values, and it is destroyed at the end
            // of this block.
            QVERIFY(awaitTask(first.credentials()));
        }
        const QString taken = m_store.values.value(QStringLiteral("device_id"));
        // Only the key is removed, leaving an id the service already has registered.
        m_store.values.remove(QStringLiteral("device_key"));
        DeviceIdentity second(&m_store, client);
        const auto device = awaitTask(second.credentials());
        QVERIFY(device && device->deviceKey);
        // The new identity registers a different id and overwrites the stored one.
        QVERIFY(device->deviceId != taken);
        QCOMPARE(m_store.values.value(QStringLiteral("device_id")), device->deviceId);
    }

    void noSecureStoreMeansNoIdentity() {
        // No secure store is given; the port-9 address means no request could succeed either.
        DioClient client(QUrl(QStringLiteral("http://127.0.0.1:9")), nullptr);
        DeviceIdentity identity(nullptr, client);
        QVERIFY(!awaitTask(identity.credentials()));
        QVERIFY(!identity.isAvailable());
        QVERIFY(identity.deviceId().isEmpty());
    }

    void identityIsBeingObtainedUntilRegistrationAnswers() {
        test::FixtureHttpServer server;
        FixtureResponse slow = json(200, "{\"device_id\":\"x\",\"device_key\":\"ABCDEFGH\"}");
        slow.delayMs = 300;
        // The registration answer is held back 300 ms, which leaves time to look at the identity
        // while it waits.
        server.setResponse(QStringLiteral("/api.php"), slow);
        DioClient client(server.url({}), &m_store);
        DeviceIdentity identity(&m_store, client);
        auto task = identity.credentials();
        // While registration is pending, the device id is already set but the key is not.
        // QTRY_VERIFY runs the event loop while it polls, so the request makes progress.
        QTRY_VERIFY(identity.isObtaining() && !identity.deviceId().isEmpty());
        QVERIFY(identity.deviceKey().isEmpty());
        const auto device = awaitTask(task);
        QCOMPARE(device->deviceKey, QStringLiteral("ABCDEFGH"));
        QVERIFY(!identity.isObtaining());
    }

    // The list request: every fault gives no list (so nothing is merged).
    void listFaults_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray("{\"error\":\"Server fault.\"}");
        QTest::newRow("html") << 200 << QByteArray("<html><body>Welcome</body></html>");
        QTest::newRow("not an object") << 200 << QByteArray("[]");
        QTest::newRow("playlists not a list") << 200 << QByteArray("{\"playlists\":{}}");
        // A 401 with no stored refresh token fails without a refresh call.
        QTest::newRow("401 without refresh token") << 401 << QByteArray("{\"error\":\"no\"}");
    }
    void listFaults() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        test::FixtureHttpServer server;
        server.setResponse(QStringLiteral("/api.php"), json(status, body));
        DioClient client(server.url({}), &m_store);
        PlaylistApiService api(client);
        QVERIFY(failureOf(
            api.getPlaylists(QStringLiteral("02:00:00:00:00:01"), QStringLiteral("KEY"))));
        // The list request is never re-sent; a 401 without a refresh token asks nothing more.
        QCOMPARE(server.requests().size(), 1);
    }

    void listFromServiceThatIsDownOrStalls() {
        DioClient down(QUrl(QStringLiteral("http://127.0.0.1:9")), &m_store);
        PlaylistApiService api(down);
        // Port 9 refuses the connection, so the request fails.
        QVERIFY(failureOf(api.getPlaylists(QStringLiteral("02:00:00:00:00:01"), {})));

        test::FixtureHttpServer server;
        FixtureResponse stall = json(200, "{\"playlists\":[]}");
        stall.stallAfter = 3;
        server.setResponse(QStringLiteral("/api.php"), stall);
        DioSettings settings;
        settings.receiveTimeout = std::chrono::milliseconds(500);
        // With a 500 ms receive timeout, a response that stalls makes the list request fail rather
        // than wait forever.
        DioClient stalling(server.url({}), &m_store, settings);
        PlaylistApiService stalled(stalling);
        QVERIFY(failureOf(stalled.getPlaylists(QStringLiteral("02:00:00:00:00:01"), {})));
    }

    // A 401 with a refresh token: one refresh, then the request again with the new token.
    void expiredTokenIsRefreshedOnce() {
        test::FixtureHttpServer server;
        m_store.values.insert(QStringLiteral("auth_token"), QStringLiteral("old"));
        m_store.values.insert(QStringLiteral("refresh_token"), QStringLiteral("r1"));
        // Only a request carrying "Bearer new" succeeds. The first list request sends "old" and
        // gets a 401, then the refresh with r1 returns new tokens, then the retry succeeds: three
        // requests.
        server.setHandler(
            [](const test::RecordedRequest& request) -> std::optional<FixtureResponse> {
                if (request.path == "/auth/refresh")
                    return json(200, "{\"access_token\":\"new\",\"refresh_token\":\"r2\"}");
                if (request.headers.value("authorization") == "Bearer new")
                    return json(200, "{\"playlists\":[{\"id\":1}]}");
                return json(401, "{\"error\":\"expired\"}");
            });
        DioClient client(server.url({}), &m_store);
        PlaylistApiService api(client);
        const QJsonArray list =
            awaitTask(api.getPlaylists(QStringLiteral("02:00:00:00:00:01"), QStringLiteral("KEY")));
        QCOMPARE(list.size(), 1);
        QCOMPARE(m_store.values.value(QStringLiteral("auth_token")), QStringLiteral("new"));
        QCOMPARE(m_store.values.value(QStringLiteral("refresh_token")), QStringLiteral("r2"));
        const auto requests = server.requests();
        QCOMPARE(requests.size(), 3);
        // The refresh body holds only the stored refresh token, and the refresh is sent without
        // the expired bearer header.
        QCOMPARE(requests[1].body, QByteArray("{\"refresh_token\":\"r1\"}"));
        QVERIFY(!requests[1].headers.contains("authorization"));

        // The real service knows no refresh tokens: the first 401 is passed on.
        server.setHandler([](const test::RecordedRequest&) -> std::optional<FixtureResponse> {
            return json(401, "{\"error\":\"Unknown refresh token.\"}");
        });
        // The refresh also answers 401 here, so the request fails instead of retrying again.
        QVERIFY(failureOf(api.getPlaylists(QStringLiteral("02:00:00:00:00:01"), {})));
    }

    // Actions re-send after network failures, waiting 1, 2, 4 times the base.
    void networkFailuresAreResentThreeTimes() {
        // Nothing listens on the discard port: every attempt is refused at once, so the time
        // taken is the waits between the four attempts.
        DioSettings settings;
        // Waits of 100, 200 and 400 ms between four attempts make 700 ms; 5 % early is 665, so 660
        // leaves a little more slack.
        settings.retryBase = std::chrono::milliseconds(100);
        DioClient client(QUrl(QStringLiteral("http://127.0.0.1:9")), &m_store, settings);
        PlaylistApiService api(client);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(failureOf(api.verifyPlaylistPin(QStringLiteral("02:00:00:00:00:01"), {},
                                                 QStringLiteral("1234"), QStringLiteral("7"))),
                 QStringLiteral("No internet connection. Connect and try again."));
        // 100 + 200 + 400 ms; coarse timers may end up to 5 % early.
        QVERIFY2(clock.elapsed() >= 660, qPrintable(QString::number(clock.elapsed())));
        // The list request is never re-sent.
        clock.restart();
        QVERIFY(failureOf(api.getPlaylists(QStringLiteral("02:00:00:00:00:01"), {})));
        // A single refused attempt ends well under the 700 ms the re-sent action took.
        QVERIFY(clock.elapsed() < 700);
    }

    // Only a JSON true counts as unlocked; the string "true" gives false. A refusal fails with the
    // body's "error" text, or with a fixed sentence when the body has no JSON error.
    void pinAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");  // "true", "false" or the exception's message
        QTest::newRow("unlocked") << 200 << QByteArray("{\"unlocked\":true}") << "true";
        QTest::newRow("unlocked as a text")
            << 200 << QByteArray("{\"unlocked\":\"true\"}") << "false";
        QTest::newRow("refused with a message")
            << 429 << QByteArray("{\"error\":\"Too many.\"}") << "Too many.";
        QTest::newRow("refused without a message")
            << 500 << QByteArray("<html>oops</html>") << "Something went wrong.";
    }
    void pinAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        test::FixtureHttpServer server;
        server.setResponse(QStringLiteral("/api.php"), json(status, body));
        DioClient client(server.url({}), &m_store);
        PlaylistApiService api(client);
        auto verify = api.verifyPlaylistPin(QStringLiteral("D"), QStringLiteral("K"),
                                            QStringLiteral("1234"), QStringLiteral("7"));
        if (status == 200)
            QCOMPARE(awaitTask(verify) ? QStringLiteral("true") : QStringLiteral("false"), outcome);
        else
            QCOMPARE(failureOf(std::move(verify)), outcome);
    }

    // Bodies are written with their fields in the documented order.
    void bodyFieldOrder() {
        test::FixtureHttpServer server;
        // The numeric playlist_id 42 in the answer comes back from addPlaylist as the string "42".
        server.setResponse(QStringLiteral("/api.php"), json(200, "{\"playlist_id\":42}"));
        m_store.values.insert(QStringLiteral("auth_token"), QStringLiteral("tok"));
        DioClient client(server.url({}), &m_store);
        PlaylistApiService api(client);
        QCOMPARE(
            awaitTask(api.addPlaylist(QStringLiteral("D"), QStringLiteral("K"), xtreamPlaylist())),
            QStringLiteral("42"));
        awaitTask(api.setPlaylistPin(QStringLiteral("1111"), QStringLiteral("D"), {},
                                     QStringLiteral("2222"), QStringLiteral("42")));
        const auto requests = server.requests();
        // Bodies are compared byte for byte, so field names, their order and the "xtream" type
        // spelling all matter. The stored auth token goes out as a bearer header.
        QCOMPARE(requests[0].path, QByteArray("/api.php?action=add_playlist"));
        QCOMPARE(
            requests[0].body,
            QByteArray(
                "{\"device_id\":\"D\",\"device_key\":\"K\",\"name\":\"Home\",\"type\":\"xtream\","
                "\"host\":\"http://tv.example:8080\",\"user\":\"anna\",\"pass\":\"secret\"}"));
        QCOMPARE(requests[0].headers.value("authorization"), QByteArray("Bearer tok"));
        QCOMPARE(requests[0].headers.value("content-type"), QByteArray("application/json"));
        // The device key was passed empty and no device_key field appears. The current PIN, the
        // first argument, goes last.
        QCOMPARE(requests[1].body,
                 QByteArray("{\"device_id\":\"D\",\"playlist_id\":\"42\",\"pin\":\"2222\","
                            "\"current_pin\":\"1111\"}"));
    }

    // The merge: matching by server id and by "srv_" id, the link upgrade, vanished playlists.
    void mergeOfAnsweredLists() {
        LocalDatabaseService db(m_store);
        // local-1 carries server id 42, so entry 42 must update it in place.
        Playlist pushed = xtreamPlaylist();  // pushed from this device, now server id 42
        pushed.serverId = QStringLiteral("42");
        pushed.cloudSynced = true;
        pushed.lastRefreshedAt = Timestamp::now();
        Playlist unsynced = xtreamPlaylist();
        unsynced.id = QStringLiteral("local-2");
        Playlist fromServer = xtreamPlaylist();
        fromServer.id = QStringLiteral("srv_7");
        awaitTask(db.upsertPlaylist(pushed));
        awaitTask(db.upsertPlaylist(unsynced));
        awaitTask(db.upsertPlaylist(fromServer));
        ServerPlaylistSyncService sync(db);

        // Entry 42 matches local-1 by server id. String id "7" matches srv_7 by id. Its type
        // "bogus" is replaced because its m3u_url carries username and password, making it xtream
        // with user "a", and with no name it gets "Playlist". Entry 9's has_pin is a string, so no
        // PIN. The entry without an id is skipped.
        const QJsonArray list = entries(
            "[\n"
            "            {\"id\": 42, \"name\": \"Edited\", \"type\": \"xtream\", \"xtream_host\": "
            "\"http://h\",\n"
            "             \"xtream_user\": \"u\", \"xtream_pass\": \"p\", \"has_pin\": true},\n"
            "            {\"id\": \"7\", \"type\": \"bogus\", \"m3u_url\": "
            "\"http://x.tv/get.php?username=a&password=b\"},\n"
            "            {\"id\": 9, \"name\": \"Plain\", \"type\": \"m3u\", \"m3u_url\": "
            "\"http://x.tv/list.m3u\",\n"
            "             \"has_pin\": \"true\"},\n"
            "            {\"name\": \"no id\"}]");
        awaitTask(sync.syncFromServer(list));
        // Run with the same list, the removal finds nothing missing.
        awaitTask(sync.removeDeletedServerPlaylists(list));

        const auto edited = awaitTask(db.getPlaylist(QStringLiteral("local-1")));
        QCOMPARE(edited->name, QStringLiteral("Edited"));
        QCOMPARE(edited->createdAt, pushed.createdAt);
        QCOMPARE(edited->lastRefreshedAt, pushed.lastRefreshedAt);
        QVERIFY(edited->hasPin);
        const auto upgraded = awaitTask(db.getPlaylist(QStringLiteral("srv_7")));
        QCOMPARE(upgraded->type, PlaylistType::xtream);
        QCOMPARE(upgraded->xtreamUsername, QStringLiteral("a"));
        QCOMPARE(upgraded->name, QStringLiteral("Playlist"));
        const auto plain = awaitTask(db.getPlaylist(QStringLiteral("srv_9")));
        QCOMPARE(plain->type, PlaylistType::m3u);
        QVERIFY(!plain->hasPin);
        // local-1, local-2, srv_7 and srv_9: no new row for 42, and the unsynced local-2 is
        // untouched.
        QCOMPARE(awaitTask(db.getPlaylists()).size(), 4);  // the unsynced one stays

        // A list without 42: only the playlist linked to 42 goes.
        const QJsonArray later = entries("[{\"id\": 7}, {\"id\": 9}]");
        awaitTask(sync.removeDeletedServerPlaylists(later));
        QVERIFY(!awaitTask(db.getPlaylist(QStringLiteral("local-1"))));
        // Only local-1 goes; srv_7 and srv_9 are still listed, and local-2 was never synced.
        QVERIFY(awaitTask(db.getPlaylist(QStringLiteral("local-2"))));

        // An empty answered list removes every synced playlist, never the unsynced one.
        awaitTask(sync.syncFromServer({}));
        awaitTask(sync.removeDeletedServerPlaylists({}));
        const auto left = awaitTask(db.getPlaylists());
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].id, QStringLiteral("local-2"));
    }

    void mergeStopsAtAMemberOfTheWrongType() {
        LocalDatabaseService db(m_store);
        ServerPlaylistSyncService sync(db);
        // The second entry's name is a number, not a string.
        const QJsonArray list = entries(
            "[{\"id\": 1, \"name\": \"First\"},\n"
            "                                            {\"id\": 2, \"name\": 5}, {\"id\": 3}]");
        QVERIFY(failureOf(sync.syncFromServer(list)));
        const auto stored = awaitTask(db.getPlaylists());
        // The first entry was stored before the merge failed at the second, and the third was
        // never reached.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].id, QStringLiteral("srv_1"));
    }
};

STELLACAST_TEST_MAIN(TestCloudClient)
#include "test_cloud_client.moc"
