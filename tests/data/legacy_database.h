#pragma once

// Databases as earlier versions of the player left them, built with SQLite directly (not through
// the store under test), and a plain-text description of a database's schema for comparisons.

#include <sqlite3.h>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <stdexcept>
#include <utility>
#include <vector>

namespace stellacast::test {

struct LegacyColumn {
    const char* table;
    const char* name;
    const char* definition;
    // The first schema version with this column. Columns of version 1 are 1; a column that the
    // upgrade from version v adds when v < n has n.
    int since;
};

// Every column of the current schema, each table in its creation order.
inline const std::vector<LegacyColumn>& currentColumns() {
    static const std::vector<LegacyColumn> columns{
        {"playlists", "id", "TEXT PRIMARY KEY", 1},
        {"playlists", "name", "TEXT NOT NULL", 1},
        {"playlists", "type", "TEXT NOT NULL", 1},
        {"playlists", "m3u_url", "TEXT", 1},
        {"playlists", "xtream_host", "TEXT", 1},
        {"playlists", "xtream_username", "TEXT", 1},
        {"playlists", "xtream_password", "TEXT", 1},
        {"playlists", "portal_url", "TEXT", 1},
        {"playlists", "portal_mac", "TEXT", 1},
        {"playlists", "created_at", "TEXT NOT NULL", 1},
        {"playlists", "last_refreshed_at", "TEXT", 1},
        {"playlists", "cloud_synced", "INTEGER NOT NULL DEFAULT 0", 1},
        {"playlists", "server_id", "TEXT", 4},
        {"playlists", "pin_hash", "TEXT", 7},
        {"playlists", "has_pin", "INTEGER NOT NULL DEFAULT 0", 8},
        {"channels", "id", "TEXT PRIMARY KEY", 1},
        {"channels", "playlist_id", "TEXT NOT NULL", 1},
        {"channels", "name", "TEXT NOT NULL", 1},
        {"channels", "logo_url", "TEXT", 1},
        {"channels", "stream_url", "TEXT NOT NULL", 1},
        {"channels", "category", "TEXT NOT NULL", 1},
        {"channels", "group_name", "TEXT", 1},
        {"channels", "series_id", "TEXT", 1},
        {"channels", "series_title", "TEXT", 2},
        {"channels", "season", "INTEGER", 1},
        {"channels", "episode", "INTEGER", 1},
        {"channels", "sort_order", "INTEGER NOT NULL DEFAULT 0", 3},
        {"channels", "custom_order", "INTEGER NOT NULL DEFAULT -1", 6},
        {"channels", "stream_id", "TEXT", 9},
        {"channels", "group_order", "INTEGER", 10},
        {"watch_history", "channel_id", "TEXT PRIMARY KEY", 1},
        {"watch_history", "watched_at", "TEXT NOT NULL", 1},
        {"watch_history", "resume_ms", "INTEGER DEFAULT 0", 1},
        {"watch_history", "duration_ms", "INTEGER DEFAULT 0", 5},
        {"favorites", "channel_id", "TEXT PRIMARY KEY", 1},
        {"favorites", "added_at", "TEXT NOT NULL", 1},
    };
    return columns;
}

struct LegacyIndex {
    const char* name;
    const char* sql;
    int since;  // needs the columns of this version
};

inline const std::vector<LegacyIndex>& currentIndexes() {
    static const std::vector<LegacyIndex> indexes{
        {"idx_ch_playlist", "CREATE INDEX idx_ch_playlist ON channels (playlist_id)", 1},
        {"idx_ch_category", "CREATE INDEX idx_ch_category ON channels (category)", 1},
        {"idx_ch_group", "CREATE INDEX idx_ch_group ON channels (category, group_name)", 1},
        {"idx_ch_sort", "CREATE INDEX idx_ch_sort ON channels (sort_order)", 3},
        {"idx_ch_name", "CREATE INDEX idx_ch_name ON channels (name COLLATE NOCASE)", 1},
    };
    return indexes;
}

// The page indexes every open adds when they are missing, whatever the file's version.
inline const std::vector<std::pair<const char*, const char*>>& pageIndexes() {
    static const std::vector<std::pair<const char*, const char*>> indexes{
        {"idx_ch_page_default", "(category, COALESCE(group_order, 999999), sort_order)"},
        {"idx_ch_page_custom",
         "(category, custom_order, COALESCE(group_order, 999999), sort_order)"},
        {"idx_ch_page_name", "(category, name COLLATE NOCASE)"},
        {"idx_ch_movie_name", "(name) WHERE category = 'movie'"},
        {"idx_ch_movie_name_desc", "(name DESC) WHERE category = 'movie'"},
    };
    return indexes;
}

inline const QStringList& tableNames() {
    static const QStringList names{"playlists", "channels", "watch_history", "favorites"};
    return names;
}

// A small owner of a raw connection for building and inspecting files.
class RawDatabase {
public:
    explicit RawDatabase(const QString& path, bool create = true) {
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    ~RawDatabase() { sqlite3_close_v2(m_db); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    void exec(const QString& sql, const QVariantList& params = {}) { query(sql, params); }

    QList<QVariantList> query(const QString& sql, const QVariantList& params = {}) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& p = params[i];
            if (p.isNull())
                sqlite3_bind_null(stmt, i + 1);
            else if (p.typeId() == QMetaType::Int || p.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(stmt, i + 1, p.toLongLong());
            else
                sqlite3_bind_text(stmt, i + 1, p.toString().toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
        }
        QList<QVariantList> rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                    case SQLITE_NULL:
                        row.append(QVariant());
                        break;
                    case SQLITE_INTEGER:
                        row.append(QVariant(qint64(sqlite3_column_int64(stmt, c))));
                        break;
                    default:
                        row.append(QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, c))));
                }
            }
            rows.append(row);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(m_db));
        return rows;
    }

    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        const auto rows = query(sql, params);
        return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
    }

    int userVersion() { return scalar(QStringLiteral("PRAGMA user_version")).toInt(); }

private:
    sqlite3* m_db = nullptr;
};

// Builds the file as the player of that schema version left it: its tables with the columns
// that version had, the indexes it could have, and user_version set. Version 11 stands for a
// newer player: the current schema plus a table this player does not know.
inline void createLegacyDatabase(const QString& path, int version) {
    RawDatabase db(path);
    db.exec(QStringLiteral("BEGIN"));  // one sync for the whole build
    for (const QString& table : tableNames()) {
        QStringList definitions;
        for (const auto& column : currentColumns())
            if (table == QLatin1String(column.table) && column.since <= version)
                definitions << QStringLiteral("%1 %2").arg(QLatin1String(column.name),
                                                           QLatin1String(column.definition));
        db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(", ")));
    }
    for (const auto& index : currentIndexes())
        if (index.since <= version) db.exec(QString::fromLatin1(index.sql));
    if (version > 10) db.exec(QStringLiteral("CREATE TABLE future_notes (id TEXT, note TEXT)"));
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
    db.exec(QStringLiteral("COMMIT"));
}

// The columns a table of the given version has, in the order they appear after the upgrade:
// that version's columns in creation order, then the added ones in the order they are added.
inline QStringList expectedColumnsAfterUpgrade(const QString& table, int version) {
    QStringList kept, added;
    for (const auto& column : currentColumns()) {
        if (table != QLatin1String(column.table)) continue;
        const QString description = QStringLiteral("%1 %2").arg(QLatin1String(column.name),
                                                                QLatin1String(column.definition));
        (column.since <= version ? kept : added) << description;
    }
    // `since` grows with the step order, and each table's added columns are listed in it.
    return kept + added;
}

// The columns a table had at the given version, in creation order.
inline QStringList columnsOfVersion(const QString& table, int version) {
    QStringList columns = expectedColumnsAfterUpgrade(table, version);
    for (const auto& column : currentColumns())
        if (table == QLatin1String(column.table) && column.since > version)
            columns.removeAll(QStringLiteral("%1 %2").arg(QLatin1String(column.name),
                                                          QLatin1String(column.definition)));
    return columns;
}

// One line per column as SQLite reports it: "name|type|notnull|default|pk".
inline QStringList describeTable(RawDatabase& db, const QString& table) {
    QStringList lines;
    for (const auto& row : db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(row[1].toString(), row[2].toString(), row[3].toString(),
                          row[4].isNull() ? QStringLiteral("NULL") : row[4].toString(),
                          row[5].toString());
    return lines;
}

// The same description for column definitions as written above, made by SQLite itself from a
// scratch table so that the comparison never depends on how the definitions are spelt.
inline QStringList describeDefinitions(const QStringList& definitions) {
    RawDatabase scratch(QStringLiteral(":memory:"));
    scratch.exec(QStringLiteral("CREATE TABLE t (%1)").arg(definitions.join(", ")));
    return describeTable(scratch, QStringLiteral("t"));
}

inline QStringList describeIndexes(RawDatabase& db) {
    QStringList lines;
    for (const auto& row : db.query(
             QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' "
                            "AND name NOT LIKE 'sqlite_autoindex_%' ORDER BY name")))
        lines << QStringLiteral("%1|%2|%3")
                     .arg(row[0].toString(), row[1].toString(), row[2].toString());
    lines.sort();  // in the same order as expectedIndexes
    return lines;
}

// The indexes of a file of the given version once the store has opened it.
inline QStringList expectedIndexes(int version) {
    QStringList lines;
    for (const auto& index : currentIndexes())
        if (index.since <= version)
            lines << QStringLiteral("%1|channels|%2")
                         .arg(QLatin1String(index.name), QLatin1String(index.sql));
    for (const auto& [name, definition] : pageIndexes())
        lines << QStringLiteral("%1|channels|CREATE INDEX %1 ON channels %2")
                     .arg(QLatin1String(name), QLatin1String(definition));
    lines.sort();
    return lines;
}

inline QStringList describeTables(RawDatabase& db) {
    QStringList names;
    for (const auto& row : db.query(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
        names << row[0].toString();
    return names;
}

}  // namespace stellacast::test
