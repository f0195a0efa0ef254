#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <unordered_map>

#include "core/utils/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace stellacast {

// A failure reported by SQLite, with its primary result code (SQLITE_BUSY, SQLITE_NOTADB, ...).
class SqliteError : public Error {
public:
    SqliteError(QString message, int code) : Error(std::move(message)), m_code(code) {}
    int code() const noexcept { return m_code; }
    void raise() const override { throw *this; }
    SqliteError* clone() const override { return new SqliteError(*this); }

private:
    int m_code;
};

// A prepared statement owned by the connection's cache. Binding and stepping happen on the
// database thread only.
class SqlStatement {
public:
    explicit SqlStatement(sqlite3_stmt* stmt) : m_stmt(stmt) {}

    void bind(int index, const QVariant& value);  // index from 1
    void bindAll(const QVariantList& values);
    void bindText(int index, const QByteArray& utf8);
    void bindInt(int index, qint64 value);
    void bindNull(int index);
    bool step();  // true while a row is available; throws Error on failure
    QVariantMap row() const;
    QVariant column(int index) const;
    void reset();  // clears bindings too
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt;
};

// The single SQLite connection. It lives on the database thread and is used only there.
class SqliteConnection {
public:
    // How long a statement waits for another connection's (or process's) lock before it fails
    // with "database is locked".
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens (creating when missing) the file read-write. Throws SqliteError with SQLite's message.
    static std::unique_ptr<SqliteConnection> open(const QString& path);
    // Opens an existing file for reading only, as a file nobody changes meanwhile, so that it can
    // be read where SQLite could not create its lock and log files (a read-only folder).
    static std::unique_ptr<SqliteConnection> openReadOnlySnapshot(const QString& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // A prepared statement for this text, prepared once and reused; returned reset and unbound.
    SqlStatement& prepare(const QString& sql);
    // Runs a statement to its end with the given parameters.
    void execute(const QString& sql, const QVariantList& params = {});
    // Runs a query and returns every row (column name -> value; NULL is a null QVariant).
    QList<QVariantMap> select(const QString& sql, const QVariantList& params = {});
    // Runs fixed text that may hold several statements and no parameters.
    void executeScript(const QString& sql);

    // Runs fn between BEGIN and COMMIT; any exception rolls back and is rethrown.
    template <typename Fn>
    auto transaction(Fn&& fn, const char* begin = "BEGIN IMMEDIATE") {
        executeScript(QString::fromLatin1(begin));
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                executeScript(QStringLiteral("COMMIT"));
            } else {
                auto result = fn();
                executeScript(QStringLiteral("COMMIT"));
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    qint64 changes() const;
    sqlite3* handle() const { return m_db; }
    [[noreturn]] void fail(const QString& what) const;

private:
    explicit SqliteConnection(sqlite3* db) : m_db(db) {}
    void rollback() noexcept;

    sqlite3* m_db;
    std::unordered_map<QString, std::unique_ptr<SqlStatement>> m_statements;
};

}  // namespace stellacast
