/*
 * Implements the Store interface on one SQLite file, reached through a pool of SqliteConnection
 * objects. Each public method leases a connection through connection(), which first checks that
 * the file at the path is still the one the connection opened. It then takes a cached prepared
 * statement, binds parameters with bindAll or bindColumns, and steps it, reading rows with column
 * or readPlaylist. SQLite errors come out as StoreError. The constructor creates the file once and
 * then applies the migrations in order, each in its own write transaction.
 */
#include "sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <unordered_map>

#include "connection_pool.h"
#include "migrations.h"
#include "store.h"

namespace stellacast::cloud {
namespace {

// Owns one sqlite3 handle, the device and inode of the file it opened, and a cache of prepared
// statements that lives as long as the handle.
class SqliteConnection {
public:
    SqliteConnection(const std::string& path, bool create) {
        // NOMUTEX drops SQLite's own locking on this handle, so one connection must never be used
        // by two threads at once.
        int rc = sqlite3_open_v2(
            path.c_str(), &db_,
            SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX,
            nullptr);
        if (rc != SQLITE_OK) {
            // A failed open can still hand back a handle that carries the message. sqlite3_close
            // accepts a null handle, so closing here covers both cases.
            std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            throw StoreError("cannot open the database: " + message);
        }
        // Another connection holding the write lock makes a statement wait up to 5000 ms before it
        // fails with a busy error.
        sqlite3_busy_timeout(db_, 5000);
        // WAL with NORMAL sync keeps every committed transaction across a killed process.
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
        // The file identity is recorded after the open. A later isFile compares it with a fresh
        // stat of the path to tell whether the path now names another file.
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) file_ = {st.st_dev, st.st_ino};
    }

    bool isFile(const struct stat& st) const { return file_ == std::pair{st.st_dev, st.st_ino}; }
    // Every cached statement is finalized before the handle is closed, because sqlite3_close
    // refuses to close a handle that still has live statements.
    ~SqliteConnection() {
        for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("database error: " + message);
        }
    }

    // A cached statement, cleared of bindings; reset again when the handle goes, so that no
    // finished query keeps a read snapshot open on an idle connection.
    class Statement {
    public:
        explicit Statement(sqlite3_stmt* s) : s_(s) {}
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;
        ~Statement() { sqlite3_reset(s_); }
        operator sqlite3_stmt*() const { return s_; }

    private:
        sqlite3_stmt* s_;
    };

    // The cache is keyed by the pointer, not by the text. Callers must pass a pointer that stays
    // the same from call to call, such as a literal or a static string, or each call prepares and
    // caches a new statement.
    Statement statement(const char* sql) {
        auto it = statements_.find(sql);
        if (it == statements_.end()) {
            sqlite3_stmt* stmt = nullptr;
            // PERSISTENT tells SQLite the statement will be kept and reused for a long time.
            if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
                SQLITE_OK) {
                fail();
            }
            it = statements_.emplace(sql, stmt).first;
        }
        // Clearing sets every parameter to NULL, so a parameter the caller does not bind is never
        // left holding a value from the previous use.
        sqlite3_clear_bindings(it->second);
        return Statement(it->second);
    }

    // sqlite3_step, turning errors into StoreError; true while rows come.
    bool step(sqlite3_stmt* stmt) {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // The statement is reset before throwing, so it is left ready for its next use.
        sqlite3_reset(stmt);
        fail();
    }

    // This counts the rows changed by the most recent INSERT, UPDATE or DELETE on this connection.
    // Callers read it right after their own step, while they still hold the lease.
    int changes() const { return sqlite3_changes(db_); }
    std::int64_t lastId() const { return sqlite3_last_insert_rowid(db_); }

    [[noreturn]] void fail() {
        throw StoreError(std::string("database error: ") + sqlite3_errmsg(db_));
    }

private:
    sqlite3* db_ = nullptr;
    std::pair<dev_t, ino_t> file_{};
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

void bindValue(sqlite3_stmt* s, int i, const Text& v) {
    if (v) {
        sqlite3_bind_text(s, i, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(s, i);
    }
}
void bindValue(sqlite3_stmt* s, int i, const std::string& v) {
    bindValue(s, i, Text(v));
}
void bindValue(sqlite3_stmt* s, int i, std::int64_t v) {
    sqlite3_bind_int64(s, i, v);
}
void bindValue(sqlite3_stmt* s, int i, int v) {
    sqlite3_bind_int64(s, i, v);
}

// SQLite parameters are numbered from 1, so the pre-increment binds the first argument to ?1, the
// second to ?2, and so on.
template <typename... Args>
void bindAll(sqlite3_stmt* s, const Args&... args) {
    int i = 0;
    (bindValue(s, ++i, args), ...);
}

// The text pointer is fetched before the byte count, and the copy uses that count. Values holding
// NUL bytes are therefore copied whole, and SQL NULL comes back as nothing rather than as an empty
// string.
Text column(sqlite3_stmt* s, int i) {
    if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, i)));
}

// Binds the seven playlist columns starting at index first.
void bindColumns(sqlite3_stmt* s, int first, const PlaylistTexts& c) {
    bindValue(s, first, c.name);
    bindValue(s, first + 1, c.type);
    bindValue(s, first + 2, c.url);
    bindValue(s, first + 3, c.host);
    bindValue(s, first + 4, c.user);
    bindValue(s, first + 5, c.pass);
    bindValue(s, first + 6, c.portalUrl);
}

// Expects a row selected with kPlaylistTexts: id at 0, the seven texts at 1 to 7, and pin_hash at
// 8. Only pin_hash's nullness is read, so the hash itself never leaves the store here.
StoredPlaylist readPlaylist(sqlite3_stmt* s) {
    StoredPlaylist p;
    p.id = sqlite3_column_int64(s, 0);
    p.columns = {column(s, 1), column(s, 2), column(s, 3), column(s, 4),
                 column(s, 5), column(s, 6), column(s, 7)};
    p.hasPin = sqlite3_column_type(s, 8) != SQLITE_NULL;
    return p;
}

constexpr const char* kPlaylistTexts =
    "id, name, type, m3u_url, xtream_host, xtream_user, xtream_pass, portal_url, pin_hash";

class SqliteStore final : public Store {
public:
    // The pool factory opens connections without the create flag. A file that is gone after
    // start-up therefore fails to open instead of being made again empty.
    SqliteStore(const std::string& path, int connections)
        : path_(path),
          pool_(connections, [path] { return std::make_unique<SqliteConnection>(path, false); }) {
        // Only the first start creates the file; later a missing file is a fault, not a reason
        // to start over with an empty database.
        SqliteConnection(path, true);
        migrate();
    }

    void ping() override {
        auto c = connection();
        auto s = c->statement("SELECT 1");
        c->step(s);
    }

    // ON CONFLICT DO NOTHING turns a duplicate id into zero changed rows, which is how a false
    // result is produced.
    bool insertDevice(const std::string& deviceId, const std::string& keyHash,
                      std::int64_t nowMs) override {
        auto c = connection();
        auto s = c->statement(
            "INSERT INTO devices(id, key_hash, created_ms) VALUES(?, ?, ?) "
            "ON CONFLICT(id) DO NOTHING");
        bindAll(s, deviceId, keyHash, nowMs);
        c->step(s);
        return c->changes() == 1;
    }

    std::optional<std::string> deviceKeyHash(const std::string& deviceId) override {
        auto c = connection();
        auto s = c->statement("SELECT key_hash FROM devices WHERE id = ?");
        bindAll(s, deviceId);
        if (!c->step(s)) return std::nullopt;
        return column(s, 0);
    }

    // Attempts are sorted newest first and the statement skips limit-1 rows. With limit 5, OFFSET
    // 4 returns the fifth-newest attempt after sinceMs. If only four such attempts exist, no row
    // comes back and the result is nothing.
    std::optional<std::int64_t> blockedSince(const std::string& scope, int limit,
                                             std::int64_t sinceMs) override {
        auto c = connection();
        auto s = c->statement(
            "SELECT at_ms FROM attempts WHERE scope = ? AND at_ms > ? "
            "ORDER BY at_ms DESC LIMIT 1 OFFSET ?");
        bindAll(s, scope, sinceMs, limit - 1);
        if (!c->step(s)) return std::nullopt;
        return sqlite3_column_int64(s, 0);
    }

    void recordAttempt(const std::string& scope, std::int64_t nowMs,
                       std::int64_t forgetBeforeMs) override {
        auto c = connection();
        auto s = c->statement("INSERT INTO attempts(scope, at_ms) VALUES(?, ?)");
        bindAll(s, scope, nowMs);
        c->step(s);
        // The purge is not filtered by scope, so each recorded attempt also prunes the old rows of
        // every other scope.
        auto forget = c->statement("DELETE FROM attempts WHERE at_ms <= ?");
        bindAll(forget, forgetBeforeMs);
        c->step(forget);
    }

    std::vector<StoredPlaylist> playlists(const std::string& deviceId) override {
        // The function-local static is built once, so sql.c_str() is the same pointer on every
        // call, as the statement cache requires.
        static const std::string sql = std::string("SELECT ") + kPlaylistTexts +
                                       " FROM playlists WHERE device_id = ? ORDER BY id";
        auto c = connection();
        auto s = c->statement(sql.c_str());
        bindAll(s, deviceId);
        std::vector<StoredPlaylist> result;
        while (c->step(s)) result.push_back(readPlaylist(s));
        return result;
    }

    std::optional<StoredPlaylist> playlist(const std::string& deviceId, std::int64_t id) override {
        static const std::string sql = std::string("SELECT ") + kPlaylistTexts +
                                       " FROM playlists WHERE device_id = ? AND id = ?";
        auto c = connection();
        auto s = c->statement(sql.c_str());
        bindAll(s, deviceId, id);
        if (!c->step(s)) return std::nullopt;
        return readPlaylist(s);
    }

    // The INSERT ... SELECT adds a row only while the WHERE count is below maxCount. With maxCount
    // 10 and ten rows already present, nothing is inserted, changes() is 0 and the result is
    // nothing.
    std::optional<std::int64_t> addPlaylist(const std::string& deviceId,
                                            const PlaylistTexts& columns, int maxCount) override {
        // One statement: the count and the insert cannot be split by another writer.
        auto c = connection();
        auto s = c->statement(
            "INSERT INTO playlists(device_id, name, type, m3u_url, xtream_host, xtream_user, "
            "xtream_pass, portal_url) SELECT ?, ?, ?, ?, ?, ?, ?, ? "
            "WHERE (SELECT COUNT(*) FROM playlists WHERE device_id = ?) < ?");
        // Parameter 1 is the device, 2 to 8 are the seven texts, 9 is the device again for the
        // count, and 10 is the limit.
        bindValue(s, 1, deviceId);
        bindColumns(s, 2, columns);
        bindValue(s, 9, deviceId);
        bindValue(s, 10, maxCount);
        c->step(s);
        if (c->changes() != 1) return std::nullopt;
        return c->lastId();
    }

    // The SET list leaves pin_hash untouched. Matching on both id and device makes another
    // device's playlist count as zero changed rows.
    bool updatePlaylist(const std::string& deviceId, std::int64_t id,
                        const PlaylistTexts& columns) override {
        auto c = connection();
        auto s = c->statement(
            "UPDATE playlists SET name = ?, type = ?, m3u_url = ?, xtream_host = ?, "
            "xtream_user = ?, xtream_pass = ?, portal_url = ? WHERE id = ? AND device_id = ?");
        bindColumns(s, 1, columns);
        bindValue(s, 8, id);
        bindValue(s, 9, deviceId);
        c->step(s);
        return c->changes() == 1;
    }

    bool deletePlaylist(const std::string& deviceId, std::int64_t id) override {
        auto c = connection();
        auto s = c->statement("DELETE FROM playlists WHERE id = ? AND device_id = ?");
        bindAll(s, id, deviceId);
        c->step(s);
        return c->changes() == 1;
    }

    // The outer optional comes from whether a row matched, and the inner one from whether pin_hash
    // is NULL.
    std::optional<Text> pinHash(const std::string& deviceId, std::int64_t id) override {
        auto c = connection();
        auto s = c->statement("SELECT pin_hash FROM playlists WHERE id = ? AND device_id = ?");
        bindAll(s, id, deviceId);
        if (!c->step(s)) return std::nullopt;
        return column(s, 0);
    }

    bool setPinHash(const std::string& deviceId, std::int64_t id, const Text& hash) override {
        auto c = connection();
        auto s = c->statement("UPDATE playlists SET pin_hash = ? WHERE id = ? AND device_id = ?");
        bindAll(s, hash, id, deviceId);
        c->step(s);
        return c->changes() == 1;
    }

    void insertSession(const std::string& idHash, const StoredSession& session) override {
        auto c = connection();
        auto s = c->statement(
            "INSERT INTO sessions(id_hash, device_id, csrf, last_seen_ms) VALUES(?, ?, ?, ?)");
        bindAll(s, idHash, session.deviceId, session.csrfToken, session.lastSeenMs);
        c->step(s);
    }

    std::optional<StoredSession> session(const std::string& idHash) override {
        auto c = connection();
        auto s =
            c->statement("SELECT device_id, csrf, last_seen_ms FROM sessions WHERE id_hash = ?");
        bindAll(s, idHash);
        if (!c->step(s)) return std::nullopt;
        // device_id and csrf are dereferenced without a check, so they are taken to be non-NULL in
        // every session row.
        return StoredSession{*column(s, 0), *column(s, 1), sqlite3_column_int64(s, 2)};
    }

    void touchSession(const std::string& idHash, std::int64_t nowMs) override {
        auto c = connection();
        auto s = c->statement("UPDATE sessions SET last_seen_ms = ? WHERE id_hash = ?");
        bindAll(s, nowMs, idHash);
        c->step(s);
    }

    void deleteSession(const std::string& idHash) override {
        auto c = connection();
        auto s = c->statement("DELETE FROM sessions WHERE id_hash = ?");
        bindAll(s, idHash);
        c->step(s);
    }

    // The comparison is strict, so a session last seen exactly at lastSeenMs is kept.
    void deleteSessionsBefore(std::int64_t lastSeenMs) override {
        auto c = connection();
        auto s = c->statement("DELETE FROM sessions WHERE last_seen_ms < ?");
        bindAll(s, lastSeenMs);
        c->step(s);
    }

private:
    // A connection to the file that is at the path now. SQLite would go on using a file that was
    // deleted or replaced under it, and lose every write at the next start.
    ConnectionPool<SqliteConnection>::Lease connection() {
        struct stat st {};
        // A missing file empties the pool, so no pooled handle keeps writing to the unlinked file.
        if (::stat(path_.c_str(), &st) != 0) {
            pool_.clear();
            throw StoreError("the database file " + path_ + " is missing");
        }
        auto lease = pool_.borrow();
        // A file that was replaced under the same path has a new inode. The leased connection is
        // then swapped for one opened on the current file, while the old one is handed to replace.
        if (!lease->isFile(st)) lease.replace(std::make_unique<SqliteConnection>(path_, false));
        return lease;
    }

    // The version table is created outside any transaction. Each migration then runs in its own
    // transaction.
    void migrate() {
        auto c = connection();
        c->exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        for (const Migration& m : migrations()) {
            // IMMEDIATE takes the write lock before the version is read. Of two processes
            // migrating the same file at once, the second waits and then sees the version the
            // first one committed, so no migration runs twice.
            c->exec("BEGIN IMMEDIATE");
            try {
                int current = 0;
                {
                    auto s = c->statement("SELECT COALESCE(MAX(version), 0) FROM schema_version");
                    c->step(s);
                    current = sqlite3_column_int(s, 0);
                }
                // A fresh file reads version 0 and gets every migration in order. A file already
                // at version 3 skips migrations 1 to 3 and only commits empty transactions for
                // them.
                if (current < m.version) {
                    c->exec(migrationSql(m, Dialect::Sqlite).c_str());
                    auto insert = c->statement("INSERT INTO schema_version(version) VALUES(?)");
                    bindAll(insert, m.version);
                    c->step(insert);
                }
                c->exec("COMMIT");
            } catch (...) {
                // The rollback undoes a half-applied migration together with its version row
                // before the error is rethrown.
                c->exec("ROLLBACK");
                throw;
            }
        }
    }

    std::string path_;
    ConnectionPool<SqliteConnection> pool_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections) {
    return std::make_unique<SqliteStore>(path, connections);
}

}  // namespace stellacast::cloud
