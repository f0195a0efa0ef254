#include "data/services/database/database_schema.h"

#include <QSet>
#include <QStringList>

#include "data/services/database/sqlite_connection.h"

namespace stellacast {

namespace {

const char* const kCreateStatements[] = {
    "CREATE TABLE IF NOT EXISTS playlists ("
    "id TEXT PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL, m3u_url TEXT, "
    "xtream_host TEXT, xtream_username TEXT, xtream_password TEXT, portal_url TEXT, "
    "portal_mac TEXT, created_at TEXT NOT NULL, last_refreshed_at TEXT, "
    "cloud_synced INTEGER NOT NULL DEFAULT 0, server_id TEXT, pin_hash TEXT, "
    "has_pin INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS channels ("
    "id TEXT PRIMARY KEY, playlist_id TEXT NOT NULL, name TEXT NOT NULL, logo_url TEXT, "
    "stream_url TEXT NOT NULL, category TEXT NOT NULL, group_name TEXT, series_id TEXT, "
    "series_title TEXT, season INTEGER, episode INTEGER, "
    "sort_order INTEGER NOT NULL DEFAULT 0, custom_order INTEGER NOT NULL DEFAULT -1, "
    "stream_id TEXT, group_order INTEGER)",
    "CREATE INDEX IF NOT EXISTS idx_ch_playlist ON channels (playlist_id)",
    "CREATE INDEX IF NOT EXISTS idx_ch_category ON channels (category)",
    "CREATE INDEX IF NOT EXISTS idx_ch_group ON channels (category, group_name)",
    "CREATE INDEX IF NOT EXISTS idx_ch_sort ON channels (sort_order)",
    "CREATE INDEX IF NOT EXISTS idx_ch_name ON channels (name COLLATE NOCASE)",
    "CREATE TABLE IF NOT EXISTS watch_history ("
    "channel_id TEXT PRIMARY KEY, watched_at TEXT NOT NULL, resume_ms INTEGER DEFAULT 0, "
    "duration_ms INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS favorites (channel_id TEXT PRIMARY KEY, added_at TEXT NOT NULL)",
};

// The indexes that a bulk load drops for its duration and builds again once after it (see
// dropIndexesForBulkLoad and IndexBuilder), in the order they are built. A loaded playlist's
// rows reach them at one place per group (groups, page orders) or anywhere (names), so kept up
// to date row by row they would have many of their pages rewritten with every chunk: about a
// third of a 500k load. Two of them (idx_ch_group, idx_ch_name) belong to the schema's own
// five; the rest are for the browse screens.
//
// The page indexes let a page of the channel list and the poster grid be read by walking an
// index from the section in the page's order, instead of sorting the whole section for every
// page (a single group is small enough to sort). Each matches one ORDER BY exactly, so SQLite
// needs no sort; rows with equal keys follow their rowid, as the sorted reads do. The default
// orders and the groups come first: they serve the screens' first pages.
//
// The two plain (case-sensitive) name orders are offered by the poster grid of movies only, so
// their indexes hold the movie rows alone: a smaller sort when a load builds them, and still
// found by a page read that names the section in its text (see getChannelsPaged).
struct RebuiltIndex {
    const char* name;
    const char* definition;  // what follows "ON channels"
};

const RebuiltIndex kRebuiltIndexes[] = {
    {"idx_ch_page_default", "(category, COALESCE(group_order, 999999), sort_order)"},
    {"idx_ch_page_custom", "(category, custom_order, COALESCE(group_order, 999999), sort_order)"},
    {"idx_ch_group", "(category, group_name)"},
    {"idx_ch_name", "(name COLLATE NOCASE)"},
    {"idx_ch_page_name", "(category, name COLLATE NOCASE)"},
    {"idx_ch_movie_name", "(name) WHERE category = 'movie'"},
    {"idx_ch_movie_name_desc", "(name DESC) WHERE category = 'movie'"},
};

// Page indexes of earlier versions that the ones above replace.
const char* const kRetiredIndexes[] = {"idx_ch_page_plain_name", "idx_ch_page_plain_name_desc"};

struct AddColumnStep {
    int belowVersion;
    const char* table;
    const char* column;
    const char* statement;
};

const AddColumnStep kAddColumnSteps[] = {
    {2, "channels", "series_title", "ALTER TABLE channels ADD COLUMN series_title TEXT"},
    {3, "channels", "sort_order",
     "ALTER TABLE channels ADD COLUMN sort_order INTEGER NOT NULL DEFAULT 0"},
    {4, "playlists", "server_id", "ALTER TABLE playlists ADD COLUMN server_id TEXT"},
    {5, "watch_history", "duration_ms",
     "ALTER TABLE watch_history ADD COLUMN duration_ms INTEGER DEFAULT 0"},
    {6, "channels", "custom_order",
     "ALTER TABLE channels ADD COLUMN custom_order INTEGER NOT NULL DEFAULT -1"},
    {7, "playlists", "pin_hash", "ALTER TABLE playlists ADD COLUMN pin_hash TEXT"},
    {8, "playlists", "has_pin",
     "ALTER TABLE playlists ADD COLUMN has_pin INTEGER NOT NULL DEFAULT 0"},
    {9, "channels", "stream_id", "ALTER TABLE channels ADD COLUMN stream_id TEXT"},
    {10, "channels", "group_order", "ALTER TABLE channels ADD COLUMN group_order INTEGER"},
};

bool hasColumn(SqliteConnection& db, const char* table, const char* column) {
    const auto rows = db.select(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(table)));
    for (const auto& row : rows)
        if (row.value(QStringLiteral("name")).toString() == QLatin1String(column)) return true;
    return false;
}

void createSchema(SqliteConnection& db) {
    for (const char* statement : kCreateStatements) db.execute(QString::fromLatin1(statement));
}

void migrateSchema(SqliteConnection& db, int oldVersion) {
    for (const auto& step : kAddColumnSteps) {
        if (oldVersion < step.belowVersion && !hasColumn(db, step.table, step.column))
            db.execute(QString::fromLatin1(step.statement));
        // The PIN now lives with the cloud service: keep only whether one was set.
        if (step.belowVersion == 8 && oldVersion < 8) {
            db.execute(QStringLiteral(
                "UPDATE playlists SET has_pin = CASE WHEN pin_hash IS NOT NULL AND pin_hash != '' "
                "THEN 1 ELSE 0 END"));
            db.execute(QStringLiteral("UPDATE playlists SET pin_hash = ?"), {QVariant()});
        }
    }
}

}  // namespace

QStringList pageIndexStatements(SqliteConnection& db) {
    QSet<QString> present;
    for (const auto& row : db.select(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'channels'")))
        present.insert(row.value(QStringLiteral("name")).toString());
    QStringList statements;
    for (const char* retired : kRetiredIndexes)
        if (present.contains(QLatin1String(retired)))
            statements << QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(retired));
    for (const RebuiltIndex& index : kRebuiltIndexes)
        if (!present.contains(QLatin1String(index.name)))
            statements << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON channels %2")
                              .arg(QLatin1String(index.name), QLatin1String(index.definition));
    return statements;
}

void ensurePageIndexes(SqliteConnection& db) {
    const QStringList statements = pageIndexStatements(db);
    if (statements.isEmpty()) return;
    db.transaction([&] {
        for (const QString& statement : statements) db.execute(statement);
    });
}

void dropIndexesForBulkLoad(SqliteConnection& db) {
    db.transaction([&] {
        for (const RebuiltIndex& index : kRebuiltIndexes)
            db.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(index.name)));
    });
}

namespace {

int userVersion(SqliteConnection& db) {
    return db.select(QStringLiteral("PRAGMA user_version")).value(0).value("user_version").toInt();
}

}  // namespace

void prepareSchema(SqliteConnection& db, int currentVersion) {
    // A store already at this version needs no write lock, so opening never waits for (or
    // fails on) another process that is writing entries.
    if (userVersion(db) == currentVersion) return;
    db.transaction(
        [&] {
            // Read again under the lock: another process may have migrated meanwhile.
            const int version = userVersion(db);
            if (version == 0)
                createSchema(db);
            else if (version < currentVersion)
                migrateSchema(db, version);
            if (version != currentVersion)
                db.executeScript(QStringLiteral("PRAGMA user_version = %1").arg(currentVersion));
        },
        "BEGIN EXCLUSIVE");
}

}  // namespace stellacast
