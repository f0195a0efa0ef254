#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

#include "legacy_database.h"
#include "test_main.h"

using namespace stellacast;
using test::RawDatabase;

namespace {

struct CliRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    qint64 elapsedMs = 0;
};

const QStringList kPlaylistKeys{"id",
                                "name",
                                "type",
                                "m3u_url",
                                "xtream_host",
                                "xtream_username",
                                "xtream_password",
                                "portal_url",
                                "portal_mac",
                                "created_at",
                                "last_refreshed_at",
                                "cloud_synced",
                                "server_id",
                                "has_pin"};

}  // namespace

// stellacast-cli playlists, run as its own process over stores that earlier versions left.
class TestCliPlaylists : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    QString dataHome() const { return m_home->filePath(QStringLiteral("data")); }
    QString storeDir() const { return dataHome() + QStringLiteral("/stellacast/tessaly-player"); }
    QString dbPath() const { return storeDir() + QStringLiteral("/stellacast.db"); }

    CliRun run(const QStringList& args = {QStringLiteral("playlists")},
               const QHash<QString, QString>& env = {}) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        for (auto it = env.cbegin(); it != env.cend(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
        QElapsedTimer timer;
        timer.start();
        process.start(QStringLiteral(STELLACAST_CLI_PATH), args);
        CliRun result;
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.elapsedMs = timer.elapsed();
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    static QList<QByteArray> lines(const QByteArray& text) {
        QList<QByteArray> result = text.split('\n');
        if (!result.isEmpty() && result.last().isEmpty()) result.removeLast();
        return result;
    }

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(storeDir()));
    }

    void listsAndUpgrades_data() {
        QTest::addColumn<int>("version");  // 0: no file yet
        for (int v : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) QTest::addRow("version %d", v) << v;
    }

    void listsAndUpgrades() {
        QFETCH(int, version);
        if (version > 0) {
            test::createLegacyDatabase(dbPath(), version);
            RawDatabase raw(dbPath(), false);
            raw.exec(
                "INSERT INTO playlists (id, name, type, m3u_url, created_at, cloud_synced) "
                "VALUES ('m', 'Films', 'm3u', 'http://h.example/a.m3u', "
                "'2025-01-01T10:00:00.000', 1)");
            raw.exec(
                "INSERT INTO playlists (id, name, type, xtream_host, xtream_username, "
                "xtream_password, created_at, last_refreshed_at) VALUES ('x', 'TV', "
                "'xtream', 'http://tv.example:8080', 'me', 'row-secret', "
                "'2025-01-03T10:00:00.000117', '2025-01-04T09:30:00.000')");
            raw.exec(
                "INSERT INTO playlists (id, name, type, xtream_host, xtream_password, "
                "created_at) VALUES ('e', 'Empty', 'xtream', 'http://e.example', '', "
                "'2025-01-02T10:00:00.000')");
            if (version >= 7 && version <= 10)
                raw.exec("UPDATE playlists SET pin_hash = 'abc' WHERE id = 'x'");
        } else {
            QDir(storeDir()).removeRecursively();  // the folders are created too
        }

        const CliRun result = run();
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QVERIFY2(result.err.isEmpty(), result.err.constData());
        const auto output = lines(result.out);

        RawDatabase raw(dbPath(), false);
        QCOMPARE(raw.userVersion(), 10);
        const int columnsOf = version == 0 ? 10 : qMin(version, 10);
        for (const QString& table : test::tableNames())
            QCOMPARE(
                test::describeTable(raw, table),
                test::describeDefinitions(test::expectedColumnsAfterUpgrade(table, columnsOf)));
        QCOMPARE(test::describeIndexes(raw), test::expectedIndexes(version == 0 ? 10 : version));

        if (version == 0) {
            QCOMPARE(output.size(), 0);
            return;
        }
        QCOMPARE(output.size(), 3);
        static const QRegularExpression keyPattern(QStringLiteral("\"([a-z0-9_]+)\":"));
        QStringList ids;
        for (const QByteArray& line : output) {
            QStringList keys;
            for (const auto& m : keyPattern.globalMatch(QString::fromUtf8(line)))
                keys << m.captured(1);
            QCOMPARE(keys, kPlaylistKeys);
            ids << QJsonDocument::fromJson(line).object().value("id").toString();
        }
        QCOMPARE(ids, (QStringList{"x", "e", "m"}));  // newest first

        const QString hasPin = version == 7 ? "1" : "0";  // later versions kept the flag itself
        QCOMPARE(QString::fromUtf8(output[0]),
                 QStringLiteral(R"({"id":"x","name":"TV","type":"xtream","m3u_url":null,)"
                                R"("xtream_host":"http://tv.example:8080","xtream_username":"me",)"
                                R"("xtream_password":"***","portal_url":null,"portal_mac":null,)"
                                R"("created_at":"2025-01-03T10:00:00.000117",)"
                                R"("last_refreshed_at":"2025-01-04T09:30:00.000",)"
                                R"("cloud_synced":0,"server_id":null,"has_pin":%1})")
                     .arg(hasPin));
        QCOMPARE(QJsonDocument::fromJson(output[1]).object().value("xtream_password").toString(),
                 QString());
        const QJsonObject m3u = QJsonDocument::fromJson(output[2]).object();
        QVERIFY(m3u.value("xtream_password").isNull());
        QCOMPARE(m3u.value("cloud_synced").toInt(), 1);
        QCOMPARE(m3u.value("m3u_url").toString(), QStringLiteral("http://h.example/a.m3u"));

        // The PIN itself never stays behind in the row.
        for (const auto& row : raw.query("SELECT pin_hash FROM playlists"))
            QVERIFY(row[0].isNull() || version > 7);
    }

    void aFileThatIsNoDatabaseIsLeftAlone() {
        QByteArray content;
        for (int i = 0; i < 100; ++i) content += "not a database at all, just text\n";
        {
            QFile file(dbPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const CliRun result = run();
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(lines(result.err).size(), 1);
        QVERIFY2(result.err.contains("not a database"), result.err.constData());
        QVERIFY2(result.err.contains(dbPath().toUtf8()), result.err.constData());
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        QCOMPARE(QDir(storeDir()).entryList(QDir::Files), QStringList{"stellacast.db"});
    }

    // An up-to-date store in a folder that cannot be written is still listed. (Root writes
    // into any folder, so this needs an ordinary user.)
    void aReadOnlyFolderStillLists() {
        if (::geteuid() == 0) QSKIP("root ignores folder permissions");
        test::createLegacyDatabase(dbPath(), 10);
        {
            RawDatabase raw(dbPath(), false);
            raw.exec("PRAGMA journal_mode=WAL");  // as the player leaves it
            raw.exec(
                "INSERT INTO playlists (id, name, type, created_at) "
                "VALUES ('p', 'P', 'm3u', '2025-01-03T10:00:00.000')");
        }
        QVERIFY(QFile::setPermissions(storeDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const CliRun result = run();
        QFile::setPermissions(
            storeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(lines(result.out).size(), 1);
    }

    void aBadRowFailsTheListing() {
        test::createLegacyDatabase(dbPath(), 10);
        RawDatabase(dbPath(), false)
            .exec(
                "INSERT INTO playlists (id, name, type, created_at) "
                "VALUES ('p', 'P', 'm3u', 'last tuesday')");
        const CliRun result = run();
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(lines(result.err).size(), 1);
        QVERIFY2(result.err.contains("created_at"), result.err.constData());
    }

    void noKeyringDoesNotStopTheListing_data() {
        QTest::addColumn<QString>("busAddress");
        QTest::newRow("bus that is not there") << "unix:path=/nonexistent/stellacast-bus";
        QTest::newRow("no bus at all") << "";
    }

    void noKeyringDoesNotStopTheListing() {
        QFETCH(QString, busAddress);
        test::createLegacyDatabase(dbPath(), 10);
        RawDatabase(dbPath(), false)
            .exec(
                "INSERT INTO playlists (id, name, type, xtream_password, created_at) "
                "VALUES ('x', 'TV', 'xtream', 'row-secret', '2025-01-03T10:00:00.000')");
        const CliRun result = run({QStringLiteral("playlists")},
                                  {{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress},
                                   {QStringLiteral("DISPLAY"), QString()}});
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QVERIFY2(result.elapsedMs < 10000, "the keyring must fail fast");
        QCOMPARE(lines(result.out).size(), 1);
        QVERIFY(result.out.contains(R"("xtream_password":"***")"));
    }

    // Passwords inside an address are masked like the Xtream password, unless asked for.
    void passwordsInAddressesAreMasked_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("masked");
        QTest::newRow("query") << "http://h.example/get.php?username=me&password=s3cr%26t&type=m3u"
                               << "http://h.example/get.php?username=me&password=***&type=m3u";
        QTest::newRow("first and capitals") << "http://h.example/a?PASSWORD=pw#top"
                                            << "http://h.example/a?PASSWORD=***#top";
        QTest::newRow("user part") << "https://me:pw@h.example/list.m3u?x=1"
                                   << "https://me:***@h.example/list.m3u?x=1";
        QTest::newRow("nothing secret") << "http://h.example/list.m3u?passwords=0"
                                        << "http://h.example/list.m3u?passwords=0";
    }
    void passwordsInAddressesAreMasked() {
        QFETCH(QString, stored);
        QFETCH(QString, masked);
        test::createLegacyDatabase(dbPath(), 10);
        RawDatabase(dbPath(), false)
            .exec(QStringLiteral("INSERT INTO playlists (id, name, type, m3u_url, created_at) "
                                 "VALUES ('m', 'M', 'm3u', ?, '2025-01-03T10:00:00.000')"),
                  {stored});
        const auto urlOf = [](const CliRun& result) {
            return QJsonDocument::fromJson(result.out).object().value("m3u_url").toString();
        };
        const CliRun plain = run();
        QVERIFY2(plain.exitCode == 0, plain.err.constData());
        QCOMPARE(urlOf(plain), masked);
        const CliRun shown = run({QStringLiteral("playlists"), QStringLiteral("--show-secrets")});
        QVERIFY2(shown.exitCode == 0, shown.err.constData());
        QCOMPARE(urlOf(shown), stored);
    }

    void extraArgumentsAreRefused() {
        const CliRun result = run({QStringLiteral("playlists"), QStringLiteral("extra")});
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(lines(result.err).size(), 1);
        QVERIFY(!QFile::exists(dbPath()));
    }
};

STELLACAST_TEST_MAIN(TestCliPlaylists)
#include "test_cli_playlists.moc"
