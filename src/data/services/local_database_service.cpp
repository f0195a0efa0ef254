#include "data/services/local_database_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "core/utils/app_identity.h"
#include "data/services/database/database_schema.h"
#include "data/services/database/store_open_error.h"

#include <sqlite3.h>

namespace stellacast {

LocalDatabaseService::LocalDatabaseService(SecureStore& secureStore, QObject* parent)
    : QObject(parent), m_secureStore(secureStore) {}

LocalDatabaseService::~LocalDatabaseService() = default;

QCoro::Task<void> LocalDatabaseService::database() {
    // The first caller starts the one open of the run; every caller that arrives meanwhile
    // shares its outcome. A lasting failure (a damaged file) is remembered for the run, while
    // one that passes (another process held the lock past the busy timeout) lets the next
    // operation try again.
    if (!m_open) {
        m_open = m_thread.post([this] { open(); });
        ++m_openAttempt;
    }
    const QFuture<void> opening = *m_open;
    const int attempt = m_openAttempt;
    try {
        co_await opening;
    } catch (const StoreOpenError& failure) {
        if (failure.passing() && m_openAttempt == attempt) m_open.reset();
        throw;
    }
}

QString LocalDatabaseService::resolveDbPath() {
    return QDir(appDataDirectory()).filePath(QStringLiteral("stellacast.db"));
}

namespace {

quint32 bigEndian(const QByteArray& bytes, int at, int size) {
    quint32 value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// SQLite opens a file that lost its end and only fails when a query reaches a missing page,
// which would make a damaged library look like an empty one. Its header tells how long it was.
void checkNotCutShort(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;  // SQLite reports this itself
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return;
    const quint32 pageSizeField = bigEndian(header, 16, 2);
    const qint64 pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    const quint32 pages = bigEndian(header, 28, 4);
    // The page count is only kept up to date when these two counters agree.
    if (bigEndian(header, 24, 4) != bigEndian(header, 92, 4)) return;
    const qint64 expected = pageSize * pages;
    if (file.size() < expected)
        throw StoreOpenError(
            path,
            QStringLiteral("the file is cut short (%1 of %2 bytes)").arg(file.size()).arg(expected),
            false);
}

// Failures that mean the file can be read but not written next to (a read-only folder).
bool cannotWrite(int code) {
    return code == SQLITE_CANTOPEN || code == SQLITE_READONLY || code == SQLITE_PERM;
}

}  // namespace

void LocalDatabaseService::open() {
    QString path = QStringLiteral("stellacast.db");
    try {
        path = resolveDbPath();
        const bool existed = QFileInfo::exists(path);
        if (existed) checkNotCutShort(path);
        std::unique_ptr<SqliteConnection> connection;
        try {
            connection = SqliteConnection::open(path);
            // A playlist row keeps its Xtream password when the keyring could not take it, so a
            // new database is readable by its owner only (SQLite gives its -wal and -shm files
            // the same permissions).
            if (!existed)
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            prepareSchema(*connection, kSchemaVersion);
            connection->select(QStringLiteral("PRAGMA journal_mode=WAL"));
            // In WAL mode NORMAL syncs at checkpoints, not at every commit: a killed process
            // still leaves a sound file with every committed chunk, and a refresh's hundreds of
            // commits stop waiting for the disk each time.
            connection->executeScript(QStringLiteral("PRAGMA synchronous=NORMAL"));
            // A bulk load lets the log grow to the size of the rows it wrote (see
            // beginBulkLoad); once copied, the log is cut back to this size instead of keeping
            // that space.
            connection->executeScript(QStringLiteral("PRAGMA journal_size_limit=8388608"));
            try {
                ensurePageIndexes(*connection);
            } catch (const SqliteError& failure) {
                // Only the speed of page reads depends on them (another process may be
                // writing just now): the next open tries again.
                std::fprintf(stderr, "Could not add the page indexes: %s\n",
                             qPrintable(failure.message()));
            }
        } catch (const SqliteError& failure) {
            if (!m_readOnlyFallback || !existed || !cannotWrite(failure.code())) throw;
            // A store that is already up to date can still be read.
            connection = SqliteConnection::openReadOnlySnapshot(path);
            prepareSchema(*connection, kSchemaVersion);
        }
        connection->executeScript(QStringLiteral("PRAGMA cache_size=-20000"));
        connection->executeScript(QStringLiteral("PRAGMA temp_store=MEMORY"));
        m_connection = std::move(connection);
    } catch (const StoreOpenError&) {
        throw;
    } catch (const SqliteError& failure) {
        const bool passing = failure.code() == SQLITE_BUSY || failure.code() == SQLITE_LOCKED;
        throw StoreOpenError(path, failure.message(), passing);
    } catch (const Error& failure) {
        throw StoreOpenError(path, failure.message(), false);
    }
}

QCoro::Task<QString> LocalDatabaseService::setAsideDamagedFile() {
    // Only after a failed open: an open library is never moved under its own connection.
    if (!m_open || !m_open->isFinished() || m_connection)
        throw Error(QStringLiteral("The library is not damaged"));
    auto job = [] {
        const QString path = resolveDbPath();
        const QString kept =
            path + QStringLiteral(".damaged-") +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        // The log files belong to the damaged file: left behind, SQLite would replay them into
        // the new library.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            const QString from = path + QLatin1String(suffix);
            if (QFileInfo::exists(from) && !QFile::rename(from, kept + QLatin1String(suffix)))
                throw Error(QStringLiteral("Cannot rename %1 to %2%3")
                                .arg(from, kept, QLatin1String(suffix)));
        }
        return kept;
    };
    const QString kept = co_await m_thread.post(std::move(job));
    m_open.reset();  // the next operation opens a new, empty library
    co_return kept;
}

}  // namespace stellacast
