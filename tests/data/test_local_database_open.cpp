#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "await_task.h"
#include "core/utils/error.h"
#include "data/services/local_database_service.h"
#include "in_memory_secure_store.h"
#include "test_main.h"

using namespace stellacast;

namespace {

QString dataDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
QString databasePath() {
    return QDir(dataDirectory()).filePath(QStringLiteral("stellacast.db"));
}

// Another process holding the store's write lock, as the command-line tool does while it ingests.
class LockHolder {
public:
    explicit LockHolder(const QString& path) {
        m_process.start(QStringLiteral(STORE_LOCK_HOLDER), {path});
        m_process.waitForReadyRead(30000);
        m_held = m_process.readAllStandardOutput().startsWith("held");
    }
    ~LockHolder() { release(); }
    bool held() const { return m_held; }
    void release() {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.write("\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
    bool m_held = false;
};

// A store at the current version with one playlist row, closed again.
void createStore(int userVersion = LocalDatabaseService::kSchemaVersion) {
    test::InMemorySecureStore store;
    LocalDatabaseService db(store);
    Playlist playlist;
    playlist.id = QStringLiteral("p1");
    playlist.name = QStringLiteral("One");
    playlist.type = PlaylistType::m3u;
    playlist.createdAt = Timestamp::now();
    test::awaitTask(db.upsertPlaylist(playlist));
    auto setVersion = [userVersion](SqliteConnection& c) {
        c.executeScript(QStringLiteral("PRAGMA user_version = %1").arg(userVersion));
    };
    test::awaitTask(db.run(std::move(setVersion)));
}

}  // namespace

// The one shared open of the store: who waits for it, and what a failed open does to the run.
class TestLocalDatabaseOpen : public QObject {
    Q_OBJECT
private slots:
    void init() { QDir(dataDirectory()).removeRecursively(); }

    void callersBeforeTheOpenShareOneConnection() {
        test::InMemorySecureStore store;
        LocalDatabaseService db(store);
        auto handle = [](SqliteConnection& c) { return c.handle(); };
        // Both operations start before the open has finished (nothing has run the event loop
        // or the database thread's queue yet).
        auto first = db.run(handle);
        auto second = db.run(handle);
        auto opened = db.database();
        sqlite3* const a = test::awaitTask(std::move(first));
        sqlite3* const b = test::awaitTask(std::move(second));
        test::awaitTask(std::move(opened));
        QVERIFY(a != nullptr);
        QCOMPARE(a, b);
        // A caller after the open gets the same connection again.
        QCOMPARE(test::awaitTask(db.run(handle)), a);
        // The directory was created with its parents.
        QVERIFY(QFile::exists(databasePath()));
    }

    void aFileThatIsNoDatabaseFailsEveryCallAndStaysUntouched() {
        QVERIFY(QDir().mkpath(dataDirectory()));
        QByteArray content;
        for (int i = 0; i < 200; ++i) content += "these are the user's notes, not a database\n";
        {
            QFile file(databasePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QStringList filesBefore = QDir(dataDirectory()).entryList(QDir::Files);

        test::InMemorySecureStore store;
        LocalDatabaseService db(store);
        auto first = db.database();
        auto second = db.getPlaylists();
        const QString firstFailure = test::failureOf(std::move(first)).value_or(QString());
        const auto secondFailure = test::failureOf(std::move(second));
        QVERIFY2(firstFailure.contains(QStringLiteral("not a database")), qPrintable(firstFailure));
        QCOMPARE(secondFailure, firstFailure);
        // There is no retry: later calls fail the same way.
        QCOMPARE(test::failureOf(db.setPlaylistHasPin(QStringLiteral("x"), true)), firstFailure);
        QCOMPARE(test::failureOf(db.database()), firstFailure);
        Playlist xtream;
        xtream.id = QStringLiteral("x");
        xtream.type = PlaylistType::xtream;
        xtream.xtreamPassword = QStringLiteral("secret");
        QCOMPARE(test::failureOf(db.upsertPlaylist(xtream)), firstFailure);
        QCOMPARE(store.writeCount, 0);  // nothing of a failed write reaches the keyring

        QFile file(databasePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        QCOMPARE(QDir(dataDirectory()).entryList(QDir::Files), filesBefore);
    }

    // The player opens and reads a store that another process is writing, and its own writes
    // wait for that process instead of failing with "database is locked".
    void theStoreIsSharedWithAProcessThatWrites() {
        createStore();
        LockHolder holder(databasePath());
        QVERIFY(holder.held());
        test::InMemorySecureStore store;
        LocalDatabaseService db(store);
        QCOMPARE(test::awaitTask(db.getPlaylists()).size(), 1);
        QTimer::singleShot(500, [&holder] { holder.release(); });
        test::awaitTask(db.setPlaylistHasPin(QStringLiteral("p1"), true));
        QCOMPARE(test::awaitTask(db.getPlaylist(QStringLiteral("p1")))->hasPin, true);
    }

    // An open that found the store locked for longer than the busy timeout (here: a migration
    // needs the lock) fails naming the file, and a later operation tries again.
    void anOpenThatFoundTheStoreLockedIsTriedAgain() {
        createStore(LocalDatabaseService::kSchemaVersion - 1);
        LockHolder holder(databasePath());
        QVERIFY(holder.held());
        test::InMemorySecureStore store;
        LocalDatabaseService db(store);
        const QString failure = test::failureOf(db.database()).value_or(QString());
        QVERIFY2(failure.contains(QStringLiteral("database is locked")), qPrintable(failure));
        QVERIFY2(failure.contains(databasePath()), qPrintable(failure));
        holder.release();
        QCOMPARE(test::awaitTask(db.getPlaylists()).size(), 1);
    }

    void aDirectoryThatCannotBeCreatedFailsTheOpen() {
        // The data folder would have to live below a regular file.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const QString blocker = QFileInfo(QString::fromLocal8Bit(saved)).dir().filePath("blocker");
        {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        qputenv("XDG_DATA_HOME", blocker.toLocal8Bit());
        QString failure;
        {
            test::InMemorySecureStore store;
            LocalDatabaseService db(store);
            failure = test::failureOf(db.database()).value_or(QString());
            QCOMPARE(test::failureOf(db.database()), failure);
        }
        qputenv("XDG_DATA_HOME", saved);
        QFile::remove(blocker);
        QVERIFY2(!failure.isEmpty(), "the open must fail");
    }
};

STELLACAST_TEST_MAIN(TestLocalDatabaseOpen)
#include "test_local_database_open.moc"
