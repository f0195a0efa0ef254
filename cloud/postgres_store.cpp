/*
 * Implements the Store interface on PostgreSQL through libpq. PgConnection owns one connection: it
 * runs statements, prepares parameterised ones once per connection and wraps transactions.
 * PostgresStore keeps a pool of these connections and runs every Store method through use, which
 * borrows one, reopens it if the server closed it, and drops it if a call left it broken. The
 * constructor brings the schema up to date before the store can be used. It holds an advisory lock
 * meanwhile, so instances starting together apply each migration once.
 */
#include "postgres_store.h"

#include <libpq-fe.h>
#include <poll.h>

#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "connection_pool.h"
#include "migrations.h"
#include "store.h"

namespace stellacast::cloud {
namespace {

// Owns one PGresult and clears it on destruction. Moving leaves the source holding null, which
// PQclear ignores.
class PgResult {
public:
    explicit PgResult(PGresult* r) : r_(r) {}
    PgResult(PgResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    ~PgResult() { PQclear(r_); }
    int rows() const { return PQntuples(r_); }
    // Copies the value by its reported length, so it is taken whole; SQL NULL becomes nullopt.
    Text text(int row, int col) const {
        if (PQgetisnull(r_, row, col)) return std::nullopt;
        return std::string(PQgetvalue(r_, row, col),
                           static_cast<size_t>(PQgetlength(r_, row, col)));
    }
    // A NULL reads as an empty string here, which stoll rejects by throwing.
    std::int64_t integer(int row, int col) const { return std::stoll(PQgetvalue(r_, row, col)); }
    bool isNull(int row, int col) const { return PQgetisnull(r_, row, col); }
    // PQcmdTuples gives an empty string for commands that report no row count, and atoi turns that
    // into 0.
    int affected() const { return std::atoi(PQcmdTuples(r_)); }
    ExecStatusType status() const { return PQresultStatus(r_); }

private:
    PGresult* r_;
};

// A parameter in text form; nothing is SQL NULL.
using Param = Text;
// Integers travel as decimal text, like every other parameter.
Param param(std::int64_t v) {
    return std::to_string(v);
}

class PgConnection {
public:
    // PQconnectdb returns an object even on failure. It is freed here because the destructor does
    // not run when the constructor throws.
    explicit PgConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (PQstatus(conn_) != CONNECTION_OK) {
            std::string message = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw StoreError("cannot connect to PostgreSQL: " + message);
        }
    }
    ~PgConnection() { PQfinish(conn_); }

    bool broken() const { return PQstatus(conn_) != CONNECTION_OK; }

    // An idle connection has nothing to read unless the server ended it (a restart sends a
    // termination notice and closes): then it is opened again before the statement is sent.
    void reconnectIfClosed() {
        // Polls with a zero timeout. A result of 0 means nothing to read, so the connection is
        // kept; readable data, an error or a missing socket leads to PQreset.
        pollfd p{PQsocket(conn_), POLLIN, 0};
        if (!broken() && p.fd >= 0 && ::poll(&p, 1, 0) == 0) return;
        // Prepared statements belong to the server session, so their names are forgotten before
        // the session is reset.
        prepared_.clear();
        PQreset(conn_);
        if (broken()) {
            throw StoreError(std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn_));
        }
    }

    // Without parameters the text is sent as it is with PQexec, so BEGIN, COMMIT and SELECT 1 are
    // never prepared; with parameters it goes through prepared. A nullopt parameter is sent as a
    // null pointer, which is SQL NULL.
    PgResult exec(const char* sql, std::initializer_list<Param> params = {}) {
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const Param& p : params) values.push_back(p ? p->c_str() : nullptr);
        PgResult result(values.empty()
                            ? PQexec(conn_, sql)
                            : PQexecPrepared(conn_, prepared(sql, static_cast<int>(values.size())),
                                             static_cast<int>(values.size()), values.data(),
                                             nullptr, nullptr, 0));
        auto status = result.status();
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw StoreError(std::string("database error: ") + PQerrorMessage(conn_));
        }
        return result;
    }

    // Statements with parameters are prepared once per connection: parsing and planning them
    // on every request cost more than running them.
    const char* prepared(const char* sql, int parameters) {
        // Keyed by the address of the SQL text, not by its contents. Callers pass string literals
        // or static strings whose pointers stay the same from call to call, such as the static
        // statements in playlists and playlist.
        auto it = prepared_.find(sql);
        if (it == prepared_.end()) {
            // Names s1, s2, ... follow the order of first use on this connection. After a reset
            // the map is empty and numbering starts again.
            std::string name = "s" + std::to_string(prepared_.size() + 1);
            PgResult made(PQprepare(conn_, name.c_str(), sql, parameters, nullptr));
            if (made.status() != PGRES_COMMAND_OK) {
                throw StoreError(std::string("database error: ") + PQerrorMessage(conn_));
            }
            it = prepared_.emplace(sql, std::move(name)).first;
        }
        return it->second.c_str();
    }

    // Used for migration scripts, since one PQexec can carry several statements separated by
    // semicolons.
    void execScript(const char* sql) {
        PgResult result(PQexec(conn_, sql));
        if (result.status() != PGRES_COMMAND_OK) {
            throw StoreError(std::string("database error: ") + PQerrorMessage(conn_));
        }
    }

    // Runs f inside a transaction, rolling back when it throws.
    template <typename F>
    auto transaction(F f) -> decltype(f()) {
        exec("BEGIN");
        try {
            // Because f's result is stored, f must return a value, which is why migrate's steps
            // return 0.
            auto result = f();
            exec("COMMIT");
            return result;
        } catch (...) {
            // No rollback is sent on a broken connection; the server discards the open transaction
            // with the session.
            if (!broken()) PQclear(PQexec(conn_, "ROLLBACK"));
            throw;
        }
    }

private:
    PGconn* conn_;
    std::unordered_map<const char*, std::string> prepared_;
};

constexpr const char* kPlaylistTexts =
    "id, name, type, m3u_url, xtream_host, xtream_user, xtream_pass, portal_url, pin_hash";

// Column order follows kPlaylistTexts. pin_hash is read only as present or absent and never goes
// into the returned fields.
StoredPlaylist readPlaylist(const PgResult& r, int row) {
    StoredPlaylist p;
    p.id = r.integer(row, 0);
    p.columns = {r.text(row, 1), r.text(row, 2), r.text(row, 3), r.text(row, 4),
                 r.text(row, 5), r.text(row, 6), r.text(row, 7)};
    p.hasPin = !r.isNull(row, 8);
    return p;
}

class PostgresStore final : public Store {
public:
    // The factory keeps its own copy of url, so connections can be opened again later. migrate
    // runs here, so no caller sees an out-of-date schema.
    PostgresStore(const std::string& url, int connections)
        : pool_(connections, [url] { return std::make_unique<PgConnection>(url); }) {
        migrate();
    }

    void ping() override {
        use([](PgConnection& c) { return c.exec("SELECT 1").rows(); });
    }

    bool insertDevice(const std::string& deviceId, const std::string& keyHash,
                      std::int64_t nowMs) override {
        return use([&](PgConnection& c) {
            // ON CONFLICT DO NOTHING reports 0 rows for an existing id, so a duplicate returns
            // false instead of throwing.
            return c.exec(
                        "INSERT INTO devices(id, key_hash, created_ms) VALUES($1, $2, $3) "
                        "ON CONFLICT(id) DO NOTHING",
                        {deviceId, keyHash, param(nowMs)})
                       .affected() == 1;
        });
    }

    std::optional<std::string> deviceKeyHash(const std::string& deviceId) override {
        return use([&](PgConnection& c) -> std::optional<std::string> {
            auto r = c.exec("SELECT key_hash FROM devices WHERE id = $1", {deviceId});
            if (r.rows() == 0) return std::nullopt;
            return r.text(0, 0);
        });
    }

    std::optional<std::int64_t> blockedSince(const std::string& scope, int limit,
                                             std::int64_t sinceMs) override {
        return use([&](PgConnection& c) -> std::optional<std::int64_t> {
            // Finds the limit-th newest attempt after sinceMs. With limit 5 and six recent
            // attempts, OFFSET 4 returns the fifth newest time; with four or fewer there is no
            // row, and the result is nullopt.
            auto r = c.exec(
                "SELECT at_ms FROM attempts WHERE scope = $1 AND at_ms > $2 "
                "ORDER BY at_ms DESC LIMIT 1 OFFSET $3",
                {scope, param(sinceMs), param(limit - 1)});
            if (r.rows() == 0) return std::nullopt;
            return r.integer(0, 0);
        });
    }

    void recordAttempt(const std::string& scope, std::int64_t nowMs,
                       std::int64_t forgetBeforeMs) override {
        use([&](PgConnection& c) {
            c.exec("INSERT INTO attempts(scope, at_ms) VALUES($1, $2)", {scope, param(nowMs)});
            // Each new attempt also prunes old attempts of every scope, at or before
            // forgetBeforeMs.
            return c.exec("DELETE FROM attempts WHERE at_ms <= $1", {param(forgetBeforeMs)})
                .affected();
        });
    }

    std::vector<StoredPlaylist> playlists(const std::string& deviceId) override {
        static const std::string sql = std::string("SELECT ") + kPlaylistTexts +
                                       " FROM playlists WHERE device_id = $1 ORDER BY id";
        return use([&](PgConnection& c) {
            auto r = c.exec(sql.c_str(), {deviceId});
            std::vector<StoredPlaylist> result;
            result.reserve(static_cast<size_t>(r.rows()));
            for (int i = 0; i < r.rows(); ++i) result.push_back(readPlaylist(r, i));
            return result;
        });
    }

    std::optional<StoredPlaylist> playlist(const std::string& deviceId, std::int64_t id) override {
        static const std::string sql = std::string("SELECT ") + kPlaylistTexts +
                                       " FROM playlists WHERE device_id = $1 AND id = $2";
        return use([&](PgConnection& c) -> std::optional<StoredPlaylist> {
            auto r = c.exec(sql.c_str(), {deviceId, param(id)});
            if (r.rows() == 0) return std::nullopt;
            return readPlaylist(r, 0);
        });
    }

    std::optional<std::int64_t> addPlaylist(const std::string& deviceId, const PlaylistTexts& p,
                                            int maxCount) override {
        // The device row is locked so that two instances cannot both add the last allowed one.
        return use([&](PgConnection& c) {
            return c.transaction([&]() -> std::optional<std::int64_t> {
                // The row lock is held until the transaction ends, so no other connection can
                // change the count below under it.
                c.exec("SELECT 1 FROM devices WHERE id = $1 FOR UPDATE", {deviceId});
                // INSERT ... SELECT ... WHERE inserts nothing once the count reaches maxCount.
                // With 200 playlists and maxCount 200, no id comes back and the result is nullopt.
                auto r = c.exec(
                    "INSERT INTO playlists(device_id, name, type, m3u_url, xtream_host, "
                    "xtream_user, xtream_pass, portal_url) "
                    "SELECT $1, $2, $3, $4, $5, $6, $7, $8 "
                    "WHERE (SELECT COUNT(*) FROM playlists WHERE device_id = $1) < $9 "
                    "RETURNING id",
                    {deviceId, p.name, p.type, p.url, p.host, p.user, p.pass, p.portalUrl,
                     param(maxCount)});
                if (r.rows() == 0) return std::nullopt;
                return r.integer(0, 0);
            });
        });
    }

    bool updatePlaylist(const std::string& deviceId, std::int64_t id,
                        const PlaylistTexts& p) override {
        return use([&](PgConnection& c) {
            // Matching on device_id too makes another device's playlist look the same as a missing
            // one: both give 0 rows and false.
            return c.exec(
                        "UPDATE playlists SET name = $1, type = $2, m3u_url = $3, "
                        "xtream_host = $4, xtream_user = $5, xtream_pass = $6, "
                        "portal_url = $7 WHERE id = $8 AND device_id = $9",
                        {p.name, p.type, p.url, p.host, p.user, p.pass, p.portalUrl, param(id),
                         deviceId})
                       .affected() == 1;
        });
    }

    bool deletePlaylist(const std::string& deviceId, std::int64_t id) override {
        return use([&](PgConnection& c) {
            return c.exec("DELETE FROM playlists WHERE id = $1 AND device_id = $2",
                          {param(id), deviceId})
                       .affected() == 1;
        });
    }

    std::optional<Text> pinHash(const std::string& deviceId, std::int64_t id) override {
        // No row gives an empty outer optional; a row whose pin_hash is NULL gives an optional
        // holding nullopt.
        return use([&](PgConnection& c) -> std::optional<Text> {
            auto r = c.exec("SELECT pin_hash FROM playlists WHERE id = $1 AND device_id = $2",
                            {param(id), deviceId});
            if (r.rows() == 0) return std::nullopt;
            return r.text(0, 0);
        });
    }

    bool setPinHash(const std::string& deviceId, std::int64_t id, const Text& hash) override {
        return use([&](PgConnection& c) {
            return c.exec("UPDATE playlists SET pin_hash = $1 WHERE id = $2 AND device_id = $3",
                          {hash, param(id), deviceId})
                       .affected() == 1;
        });
    }

    void insertSession(const std::string& idHash, const StoredSession& s) override {
        use([&](PgConnection& c) {
            return c
                .exec(
                    "INSERT INTO sessions(id_hash, device_id, csrf, last_seen_ms) "
                    "VALUES($1, $2, $3, $4)",
                    {idHash, s.deviceId, s.csrfToken, param(s.lastSeenMs)})
                .affected();
        });
    }

    std::optional<StoredSession> session(const std::string& idHash) override {
        return use([&](PgConnection& c) -> std::optional<StoredSession> {
            auto r = c.exec("SELECT device_id, csrf, last_seen_ms FROM sessions WHERE id_hash = $1",
                            {idHash});
            if (r.rows() == 0) return std::nullopt;
            return StoredSession{*r.text(0, 0), *r.text(0, 1), r.integer(0, 2)};
        });
    }

    void touchSession(const std::string& idHash, std::int64_t nowMs) override {
        use([&](PgConnection& c) {
            return c
                .exec("UPDATE sessions SET last_seen_ms = $1 WHERE id_hash = $2",
                      {param(nowMs), idHash})
                .affected();
        });
    }

    void deleteSession(const std::string& idHash) override {
        use([&](PgConnection& c) {
            return c.exec("DELETE FROM sessions WHERE id_hash = $1", {idHash}).affected();
        });
    }

    // Deletes only sessions strictly older than lastSeenMs; one seen exactly then is kept.
    void deleteSessionsBefore(std::int64_t lastSeenMs) override {
        use([&](PgConnection& c) {
            return c.exec("DELETE FROM sessions WHERE last_seen_ms < $1", {param(lastSeenMs)})
                .affected();
        });
    }

private:
    // Borrows a connection for f; one that broke (server restarted or gone) is dropped so that
    // the next request connects afresh.
    template <typename F>
    auto use(F f) -> decltype(f(std::declval<PgConnection&>())) {
        auto lease = pool_.borrow();
        try {
            lease->reconnectIfClosed();
            return f(*lease);
        } catch (const StoreError&) {
            if (lease->broken()) lease.discard();
            throw;
        }
    }

    void migrate() {
        use([](PgConnection& c) {
            // Instances starting together take turns; the second finds the work done.
            c.exec("SELECT pg_advisory_lock(74210931)");
            try {
                c.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
                for (const Migration& m : migrations()) {
                    c.transaction([&] {
                        // The version is read again inside each transaction, so an instance that
                        // waited for the lock skips steps the first one already applied.
                        auto r = c.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version");
                        if (r.integer(0, 0) < m.version) {
                            // The step and its version row commit together. A failed step leaves
                            // the stored version below it, so that step runs again at the next
                            // start.
                            c.execScript(migrationSql(m, Dialect::Postgres).c_str());
                            c.exec("INSERT INTO schema_version(version) VALUES($1)",
                                   {param(m.version)});
                        }
                        return 0;
                    });
                }
            } catch (...) {
                if (!c.broken()) c.exec("SELECT pg_advisory_unlock(74210931)");
                throw;
            }
            c.exec("SELECT pg_advisory_unlock(74210931)");
            return 0;
        });
    }

    ConnectionPool<PgConnection> pool_;
};

}  // namespace

// connections sets the size of the pool.
std::unique_ptr<Store> openPostgresStore(const std::string& url, int connections) {
    return std::make_unique<PostgresStore>(url, connections);
}

}  // namespace stellacast::cloud
