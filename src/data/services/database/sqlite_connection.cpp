/*
 * Wraps the SQLite C API. A connection owns one handle and caches prepared statements under their
 * exact text. execute and select take a cached statement, bind values by position, step it to its
 * end and reset it. Failures become SqliteError with SQLite's message and its primary result code.
 * The header's transaction() depends on executeScript and rollback.
 */
#include "data/services/database/sqlite_connection.h"

#include <sqlite3.h>

#include <QUrl>

#include "core/utils/error.h"

namespace stellacast {

namespace {

// A null handle means SQLite could not even allocate one, so the message is "out of memory". A
// context such as "load" gives "load: disk I/O error".
[[noreturn]] void throwSqlite(sqlite3* db, const QString& context = {}) {
    QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    if (!context.isEmpty()) message = context + QStringLiteral(": ") + message;
    throw SqliteError(message, db ? sqlite3_errcode(db) : SQLITE_NOMEM);
}

}  // namespace

void SqlStatement::bind(int index, const QVariant& value) {
    // NULL and invalid variants are both bound as SQL NULL before the type is looked at.
    if (value.isNull() || !value.isValid()) return bindNull(index);
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return bindInt(index, value.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            sqlite3_bind_double(m_stmt, index, value.toDouble());
            return;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because `bytes` is gone on return.
            sqlite3_bind_blob64(m_stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            return;
        }
        default:
            // Every other type, a QString or a QDateTime for example, is stored as its toString()
            // text.
            return bindText(index, value.toString().toUtf8());
    }
}

void SqlStatement::bindAll(const QVariantList& values) {
    // The list counts from 0 and SQLite parameters count from 1.
    for (int i = 0; i < values.size(); ++i) bind(i + 1, values[i]);
}

void SqlStatement::bindText(int index, const QByteArray& utf8) {
    sqlite3_bind_text64(m_stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

void SqlStatement::bindInt(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }

void SqlStatement::bindNull(int index) { sqlite3_bind_null(m_stmt, index); }

bool SqlStatement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3* db = sqlite3_db_handle(m_stmt);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    // The message is read before the reset, which can change it, and the reset lets the cached
    // statement be used again. rc & 0xff keeps the primary code: 517 (SQLITE_BUSY_SNAPSHOT) gives
    // 5 (SQLITE_BUSY).
    sqlite3_reset(m_stmt);
    throw SqliteError(message, rc & 0xff);
}

QVariant SqlStatement::column(int i) const {
    switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qint64>(sqlite3_column_int64(m_stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, i));
        case SQLITE_TEXT:
            // The length comes from sqlite3_column_bytes, read after the text as SQLite requires,
            // so a NUL inside the text is kept.
            return QVariant(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                sqlite3_column_bytes(m_stmt, i)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                                       sqlite3_column_bytes(m_stmt, i)));
        default:
            return QVariant();
    }
}

QVariantMap SqlStatement::row() const {
    QVariantMap map;
    const int count = sqlite3_column_count(m_stmt);
    for (int i = 0; i < count; ++i)
        map.insert(QString::fromUtf8(sqlite3_column_name(m_stmt, i)), column(i));
    return map;
}

void SqlStatement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

namespace {

std::unique_ptr<sqlite3, int (*)(sqlite3*)> openHandle(const QByteArray& name, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is owned at once because sqlite3_open_v2 can return a handle even when it fails,
    // and that handle must still be closed.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> handle(db, &sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw SqliteError(QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                          rc & 0xff);
    // With extended codes off, the codes stored in SqliteError stay primary ones.
    sqlite3_extended_result_codes(db, 0);
    // Another process (the command-line tool, a second player) may hold the write lock for a
    // moment; wait for it instead of failing at once.
    sqlite3_busy_timeout(db, SqliteConnection::kBusyTimeoutMs);
    return handle;
}

}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString& path) {
    auto handle = openHandle(path.toUtf8(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(handle.release()));
}

std::unique_ptr<SqliteConnection> SqliteConnection::openReadOnlySnapshot(const QString& path) {
    // The path goes into a file: URL so that its special characters are escaped. With immutable=1,
    // SQLite makes no lock or log files.
    const QByteArray uri =
        QUrl::fromLocalFile(path).toEncoded() + QByteArrayLiteral("?immutable=1");
    auto handle = openHandle(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(handle.release()));
}

SqliteConnection::~SqliteConnection() {
    // Clearing the cache frees only the wrappers. The loop then finalizes each statement still
    // prepared on the handle, so the close can free everything at once.
    m_statements.clear();
    sqlite3_stmt* stmt = nullptr;
    while ((stmt = sqlite3_next_stmt(m_db, nullptr)) != nullptr) sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

SqlStatement& SqliteConnection::prepare(const QString& sql) {
    // A hit is reset and unbound before it is returned. The key is the exact text, so the same
    // query spaced differently is prepared again.
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        it->second->reset();
        return *it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(m_db, utf8.constData(), utf8.size(), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
        throwSqlite(m_db);
    auto owned = std::make_unique<SqlStatement>(stmt);
    SqlStatement& ref = *owned;
    m_statements.emplace(sql, std::move(owned));
    return ref;
}

void SqliteConnection::execute(const QString& sql, const QVariantList& params) {
    SqlStatement& stmt = prepare(sql);
    stmt.bindAll(params);
    while (stmt.step()) {
    }
    stmt.reset();
}

QList<QVariantMap> SqliteConnection::select(const QString& sql, const QVariantList& params) {
    SqlStatement& stmt = prepare(sql);
    stmt.bindAll(params);
    QList<QVariantMap> rows;
    while (stmt.step()) rows.append(stmt.row());
    stmt.reset();
    return rows;
}

void SqliteConnection::executeScript(const QString& sql) {
    char* error = nullptr;
    // sqlite3_exec runs each statement in the text in turn and stops at the first error.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // The message sqlite3_exec wrote is preferred; it must be freed with sqlite3_free.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
        sqlite3_free(error);
        throw SqliteError(message, rc & 0xff);
    }
}

// The rows changed by the last finished INSERT, UPDATE or DELETE on this handle.
qint64 SqliteConnection::changes() const { return sqlite3_changes64(m_db); }

void SqliteConnection::fail(const QString& what) const { throwSqlite(m_db, what); }

void SqliteConnection::rollback() noexcept {
    // It rolls back only while a transaction is open. The result is ignored, so that the exception
    // transaction() rethrows is the original one.
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace stellacast
