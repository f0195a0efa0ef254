/*
 * Holds the schema as numbered SQL steps shared by both databases. The primary-key type of the
 * playlists id column is left as a placeholder that migrationSql fills for the chosen dialect.
 */
#include "migrations.h"

namespace stellacast::cloud {
namespace {

// Ids come from AUTOINCREMENT (SQLite) or an identity sequence (PostgreSQL): neither ever hands
// out an id again, even after the row with the highest id is deleted.
constexpr Migration kMigrations[] = {
    {1,
     R"(CREATE TABLE devices (id TEXT PRIMARY KEY, key_hash TEXT NOT NULL,
                              created_ms BIGINT NOT NULL);
        CREATE TABLE playlists (id @ID@,
                                device_id TEXT NOT NULL REFERENCES devices(id),
                                name TEXT, type TEXT, m3u_url TEXT, xtream_host TEXT,
                                xtream_user TEXT, xtream_pass TEXT, portal_url TEXT,
                                pin_hash TEXT);
        CREATE INDEX playlists_device ON playlists(device_id, id);
        CREATE TABLE attempts (scope TEXT NOT NULL, at_ms BIGINT NOT NULL);
        CREATE INDEX attempts_scope ON attempts(scope, at_ms);
        CREATE INDEX attempts_time ON attempts(at_ms);
        CREATE TABLE sessions (id_hash TEXT PRIMARY KEY, device_id TEXT NOT NULL,
                               csrf TEXT NOT NULL, last_seen_ms BIGINT NOT NULL);)"},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run of the program.
std::span<const Migration> migrations() {
    return kMigrations;
}

std::string migrationSql(const Migration& migration, Dialect dialect) {
    std::string sql = migration.sql;
    // Any dialect other than Sqlite gets the identity form.
    const std::string id = dialect == Dialect::Sqlite
                               ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                               : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
    // Resuming the search at the replacement's start is enough because neither substitute contains
    // "@ID@", so every occurrence is replaced exactly once.
    for (size_t at = sql.find("@ID@"); at != std::string::npos; at = sql.find("@ID@", at)) {
        sql.replace(at, 4, id);
    }
    return sql;
}

}  // namespace stellacast::cloud
