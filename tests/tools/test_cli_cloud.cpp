// stellacast-cli's playlist commands against the real cloud service, and against a fixture for
// faults: a failed or malformed list never changes the local store.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "await_task.h"
#include "cloud_service_process.h"
#include "data/services/keychain_secure_store.h"
#include "fixture_http_server.h"
#include "test_main.h"

using namespace stellacast;
using test::FixtureResponse;

namespace {

struct Run {
    int status = -1;
    QJsonObject json;  // the last line of stdout
    QByteArray out;
    QByteArray err;
};

Run cli(const QUrl& cloud, const QStringList& args) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("STELLACAST_CLOUD_URL"), cloud.toString());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(STELLACAST_CLI_PATH), args);
    process.waitForFinished(120000);
    Run run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    const QList<QByteArray> lines = run.out.trimmed().split('\n');
    run.json = QJsonDocument::fromJson(lines.value(lines.size() - 1)).object();
    return run;
}

QByteArray playlistsListing(const QUrl& cloud) {
    QProcess process;
    process.start(QStringLiteral(STELLACAST_CLI_PATH), {QStringLiteral("playlists")});
    process.waitForFinished(60000);
    Q_UNUSED(cloud);
    return process.readAllStandardOutput();
}

}  // namespace

class TestCliCloud : public QObject {
    Q_OBJECT

private slots:
    void commandsAgainstTheRealService() {
        test::CloudServiceProcess cloud(QStringLiteral(STELLACAST_CLOUD_PATH));
        QVERIFY(cloud.isReady());
        // The session keyring outlives each test: an identity another test registered with its
        // own cloud service would be unknown to this one.
        KeychainSecureStore keyring;
        test::awaitTask(keyring.remove(QStringLiteral("device_id")));
        test::awaitTask(keyring.remove(QStringLiteral("device_key")));
        const Run device = cli(cloud.url(), {QStringLiteral("device")});
        QCOMPARE(device.status, 0);
        const QString deviceId = device.json.value(QStringLiteral("device_id")).toString();
        const QString deviceKey = device.json.value(QStringLiteral("device_key")).toString();
        QCOMPARE(deviceKey.size(), 8);
        QCOMPARE(
            cli(cloud.url(), {QStringLiteral("device")}).json.value(QStringLiteral("device_id")),
            QJsonValue(deviceId));
        // The key is a secret: no stderr line carries it.
        QVERIFY(!device.err.contains(deviceKey.toUtf8()));

        const Run added =
            cli(cloud.url(), {QStringLiteral("add"), QStringLiteral("xtream"),
                              QStringLiteral("Home"), QStringLiteral("http://tv.example"),
                              QStringLiteral("anna"), QStringLiteral("pw-secret")});
        QCOMPARE(added.status, 0);
        QVERIFY2(added.json.value(QStringLiteral("cloud_synced")).toInt() == 1, added.err.constData());
        QVERIFY(!added.out.contains("pw-secret"));
        const QString localId = added.json.value(QStringLiteral("id")).toString();

        const Run synced = cli(cloud.url(), {QStringLiteral("sync")});
        QCOMPARE(synced.status, 0);
        const QJsonArray list = synced.json.value(QStringLiteral("playlists")).toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0][QStringLiteral("id")].toString(), localId);

        const Run offline = cli(cloud.url(), {QStringLiteral("--no-cloud"), QStringLiteral("add"),
                                              QStringLiteral("m3u"), QStringLiteral("Local"),
                                              QStringLiteral("http://127.0.0.1:9/l.m3u")});
        QCOMPARE(offline.json.value(QStringLiteral("cloud_synced")).toInt(), 0);

        QCOMPARE(cli(cloud.url(), {QStringLiteral("delete"), localId}).status, 0);
        const Run after = cli(cloud.url(), {QStringLiteral("sync")});
        QCOMPARE(after.status, 0);
        // Deleted on the service too; the never-synced playlist stays.
        const QJsonArray left = after.json.value(QStringLiteral("playlists")).toArray();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0][QStringLiteral("name")].toString(), QStringLiteral("Local"));
    }

    void faultsLeaveTheStoreAlone_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("down");
        QTest::newRow("down") << 0 << QByteArray() << true;
        QTest::newRow("500") << 500 << QByteArray("{\"error\":\"fault\"}") << false;
        QTest::newRow("html") << 200 << QByteArray("<html>portal</html>") << false;
        QTest::newRow("wrong shape") << 200 << QByteArray("{\"playlists\":\"none\"}") << false;
        QTest::newRow("401") << 401 << QByteArray("{\"error\":\"no\"}") << false;
    }
    void faultsLeaveTheStoreAlone() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, down);
        test::FixtureHttpServer server;
        server.setHandler([&](const test::RecordedRequest& request)
                              -> std::optional<FixtureResponse> {
            if (request.path.endsWith("register_device"))
                return FixtureResponse{200, "{\"device_id\":\"x\",\"device_key\":\"ABCDEFGH\"}"};
            return FixtureResponse{status, body};
        });
        const QUrl url = down ? QUrl(QStringLiteral("http://127.0.0.1:9")) : server.url({});
        const QByteArray before = playlistsListing(url);
        const Run run = cli(url, {QStringLiteral("sync")});
        QCOMPARE(run.status, 1);
        QVERIFY(run.json.value(QStringLiteral("error")).isString());
        QCOMPARE(playlistsListing(url), before);
    }
};

STELLACAST_TEST_MAIN(TestCliCloud)
#include "test_cli_cloud.moc"
