#include "data/services/database/index_builder.h"

#include <sqlite3.h>

#include <cstdio>

#include "data/services/database/database_schema.h"
#include "data/services/database/sqlite_connection.h"

namespace stellacast {

IndexBuilder::IndexBuilder(const QString& path) : m_thread([this, path] { build(path); }) {}

IndexBuilder::~IndexBuilder() { m_thread.join(); }

void IndexBuilder::cancel() {
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_db) sqlite3_interrupt(m_db);
}

bool IndexBuilder::share(sqlite3* db) {
    std::lock_guard lock(m_mutex);
    m_db = db;
    return !m_cancelled;
}

void IndexBuilder::build(const QString& path) {
    try {
        auto db = SqliteConnection::open(path);
        // As the store's own connection: sorts in memory, commits not synced, copies synced.
        db->executeScript(QStringLiteral(
            "PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY"));
        if (!share(db->handle())) return;
        try {
            for (const QString& statement : pageIndexStatements(*db)) {
                if (!share(db->handle())) break;
                db->executeScript(statement);
            }
            // Without statistics SQLite takes "category = ?" for a narrow filter and sorts a
            // whole section for every name-ordered page (about 80 ms for 175,000 movies); with
            // them it walks the name index and stops after one page (under 1 ms). Results are
            // the same either way. Every entry is read: a sampled analysis (SQLite's analysis
            // limit) takes a section for about a thousand rows and sorts whole sections again.
            if (share(db->handle())) db->executeScript(QStringLiteral("ANALYZE channels"));
        } catch (const SqliteError& failure) {
            // Interrupted by cancel(), or the build failed: only the speed of later reads
            // depends on it, and the next open builds what is missing.
            if (share(nullptr))
                std::fprintf(stderr, "Could not build the page indexes: %s\n",
                             qPrintable(failure.message()));
        }
        share(nullptr);
    } catch (const Error& failure) {
        std::fprintf(stderr, "Could not build the page indexes: %s\n",
                     qPrintable(failure.message()));
    }
}

}  // namespace stellacast
