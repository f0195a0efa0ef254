// A load killed with SIGKILL half way: the next start opens a sound database, the other
// playlists, favorites and history are intact, and the half-loaded playlist is not loaded.
#include <signal.h>
#include <sqlite3.h>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "await_task.h"
#include "core/utils/app_identity.h"
#include "data/services/local_database_service.h"
#include "fixture_http_server.h"
#include "in_memory_secure_store.h"
#include "test_main.h"

using namespace stellacast;
using test::awaitTask;

namespace {

QByteArray m3u(int entries, const char* prefix) {
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < entries; ++i)
        text += "#EXTINF:-1 group-title=\"G\"," + QByteArray(prefix) + QByteArray::number(i) +
                "\nhttp://127.0.0.1:9/" + prefix + QByteArray::number(i) + ".ts\n";
    return text;
}

QJsonObject runCli(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(STELLACAST_CLI_PATH), QStringList{"--no-cloud"} + args);
    process.waitForFinished(120000);
    return QJsonDocument::fromJson(process.readAllStandardOutput().trimmed()).object();
}

QString integrityCheck(const QString& path) {
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW)
            result =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

}  // namespace

class TestCliKilledLoad : public QObject {
    Q_OBJECT

private slots:
    void killedDuringLoad() {
        test::FixtureHttpServer server;
        server.setResponse(QStringLiteral("/other.m3u"), {200, m3u(50, "o")});
        const QByteArray big = m3u(500000, "b");
        test::FixtureResponse stalling{200, big};
        stalling.stallAfter = big.size() / 2;  // the load is surely running when it is killed
        server.setResponse(QStringLiteral("/big.m3u"), stalling);

        const QString otherId =
            runCli({"add", "m3u", "Other", server.url(QStringLiteral("/other.m3u")).toString()})
                .value(QStringLiteral("id"))
                .toString();
        QVERIFY(!otherId.isEmpty());
        QCOMPARE(runCli({"load", otherId}).value(QStringLiteral("entries")).toInt(), 50);
        const QString bigId =
            runCli({"add", "m3u", "Big", server.url(QStringLiteral("/big.m3u")).toString()})
                .value(QStringLiteral("id"))
                .toString();
        {
            test::InMemorySecureStore secrets;
            LocalDatabaseService db(secrets);
            const QList<ChannelItem> page = awaitTask(db.getChannelsPaged(ContentCategory::live));
            QVERIFY(!page.isEmpty());
            awaitTask(db.setFavorite(page[0].id, true));
            awaitTask(db.touchWatchedAt(page[0].id));
        }

        QProcess load;
        load.start(QStringLiteral(STELLACAST_CLI_PATH), {"--no-cloud", "load", bigId});
        QByteArray progress;
        QTRY_VERIFY_WITH_TIMEOUT(
            (progress += load.readAllStandardError()).contains("received 10500"), 120000);
        ::kill(pid_t(load.processId()), SIGKILL);
        QVERIFY(load.waitForFinished(30000));
        QCOMPARE(load.exitStatus(), QProcess::CrashExit);

        const QString path = QDir(appDataDirectory()).filePath(QStringLiteral("stellacast.db"));
        QCOMPARE(integrityCheck(path), QStringLiteral("ok"));
        test::InMemorySecureStore secrets;
        LocalDatabaseService db(secrets);
        const auto playlists = awaitTask(db.getPlaylists());
        QCOMPARE(playlists.size(), 2);
        for (const Playlist& playlist : playlists)
            QVERIFY2(!playlist.lastRefreshedAt, qPrintable(playlist.name));
        QCOMPARE(awaitTask(db.getFavoriteIds()).size(), 1);
        QCOMPARE(awaitTask(db.getRecentlyWatched()).size(), 1);
        // Whole chunks only: what was written is a multiple of the chunk size.
        const int stored = awaitTask(db.countChannels());
        QVERIFY(stored >= 10000);
        QCOMPARE(stored % 2000, 0);
    }
};

STELLACAST_TEST_MAIN(TestCliKilledLoad)
#include "test_cli_killed_load.moc"
