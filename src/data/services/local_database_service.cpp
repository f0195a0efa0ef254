#include "data/services/local_database_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/utils/app_identity.h"
#include "data/services/database/database_schema.h"

namespace stellacast {

LocalDatabaseService::LocalDatabaseService(SecureStore& secureStore, QObject* parent)
    : QObject(parent), m_secureStore(secureStore) {}

LocalDatabaseService::~LocalDatabaseService() = default;

QCoro::Task<void> LocalDatabaseService::database() {
    // The first caller starts the one open of the run; a failed open is remembered and every
    // later call fails the same way.
    if (!m_open) m_open = m_thread.post([this] { open(); });
    const QFuture<void> opening = *m_open;
    co_await opening;
}

QString LocalDatabaseService::resolveDbPath() {
    return QDir(appDataDirectory()).filePath(QStringLiteral("stellacast.db"));
}

void LocalDatabaseService::open() {
    const QString path = resolveDbPath();
    const bool existed = QFileInfo::exists(path);
    auto connection = SqliteConnection::open(path);
    // A playlist row keeps its Xtream password when the keyring could not take it, so a new
    // database is readable by its owner only (SQLite gives its -wal and -shm files the same
    // permissions).
    if (!existed) QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    prepareSchema(*connection, kSchemaVersion);
    connection->select(QStringLiteral("PRAGMA journal_mode=WAL"));
    connection->executeScript(QStringLiteral("PRAGMA cache_size=-20000"));
    connection->executeScript(QStringLiteral("PRAGMA temp_store=MEMORY"));
    m_connection = std::move(connection);
}

}  // namespace stellacast
