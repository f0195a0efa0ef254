#pragma once
// The one schema of the service, as numbered steps. Each back-end runs the steps above its stored
// version, each in its own transaction, so an old database is brought up to date at start.
#include <span>
#include <string>

namespace stellacast::cloud {

enum class Dialect { Sqlite, Postgres };

struct Migration {
    int version;
    const char* sql;  // with @ID@ where the dialect's never-reused integer key goes
};

std::span<const Migration> migrations();
std::string migrationSql(const Migration& migration, Dialect dialect);

}  // namespace stellacast::cloud
