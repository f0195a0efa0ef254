/*
 * Opens a throwaway in-memory SQLite connection and runs SELECT 1 to exercise the engine.
 */
#include "data/services/database/sqlite_connection.h"
#include "data/services/local_database_service.h"

namespace stellacast {

void LocalDatabaseService::checkEngine() {
    auto probe = SqliteConnection::open(QStringLiteral(":memory:"));
    probe->select(QStringLiteral("SELECT 1"));
}

}  // namespace stellacast
