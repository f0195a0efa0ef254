/*
 * Picks the back-end by the start of the database value: a postgres address goes to PostgreSQL,
 * and anything else is a SQLite path.
 */
#include "store.h"

#include "postgres_store.h"
#include "sqlite_store.h"

namespace stellacast::cloud {

std::unique_ptr<Store> openStore(const std::string& database, int connections) {
    if (database.starts_with("postgresql://") || database.starts_with("postgres://")) {
        return openPostgresStore(database, connections);
    }
    return openSqliteStore(database, connections);
}

}  // namespace stellacast::cloud
