#include "data/services/local_database_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

void LocalDatabaseService::open() {
    QString path = QStringLiteral("stellacast.db");
    try {
        path = resolveDbPath();
        const bool existed = QFileInfo::exists(path);
        auto connection = SqliteConnection::open(path);
        // A playlist row keeps its Xtream password when the keyring could not take it, so a
        // new database is readable by its owner only (SQLite gives its -wal and -shm files the
        // same permissions).
        if (!existed)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        prepareSchema(*connection, kSchemaVersion);
        connection->select(QStringLiteral("PRAGMA journal_mode=WAL"));
        connection->executeScript(QStringLiteral("PRAGMA cache_size=-20000"));
        connection->executeScript(QStringLiteral("PRAGMA temp_store=MEMORY"));
        m_connection = std::move(connection);
    } catch (const SqliteError& failure) {
        const bool passing = failure.code() == SQLITE_BUSY || failure.code() == SQLITE_LOCKED;
        throw StoreOpenError(path, failure.message(), passing);
    } catch (const Error& failure) {
        throw StoreOpenError(path, failure.message(), false);
    }
}

}  // namespace stellacast
