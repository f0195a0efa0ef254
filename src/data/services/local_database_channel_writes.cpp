// Bulk writes of channel rows. A refresh stores hundreds of thousands of rows, so rows go in
// as multi-row INSERT statements inside one transaction per call, bound straight from the
// records without building a QVariant per value.
#include <sqlite3.h>

#include <QStringEncoder>
#include <algorithm>
#include <array>

#include "core/utils/error.h"
#include "data/services/database/database_schema.h"
#include "data/services/local_database_service.h"

namespace stellacast {

namespace {

constexpr int kRowsPerStatement = 64;  // 64 rows x 14 values stays below SQLite's 999 limit
constexpr int kParamsPerRow = 14;
constexpr qsizetype kSliceRows = 500;
constexpr int kWalAutoCheckpoint = 1000;  // pages; SQLite's default
constexpr int kLogCopyEveryMs = 250;

// The INSERT text for a statement of `rows` rows (1..64). Each shape is built once; the
// connection then prepares each text once and reuses it.
const QString& insertStatementText(int rows) {
    static const std::array<QString, kRowsPerStatement + 1> texts = [] {
        std::array<QString, kRowsPerStatement + 1> built;
        const QString head = QStringLiteral(
            "INSERT OR REPLACE INTO channels (id,playlist_id,name,logo_url,stream_url,category,"
            "group_name,series_id,series_title,season,episode,sort_order,stream_id,group_order) "
            "VALUES ");
        const QString group = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (int n = 1; n <= kRowsPerStatement; ++n) {
            QString text = head;
            text.reserve(head.size() + n * (group.size() + 1));
            for (int i = 0; i < n; ++i) {
                if (i > 0) text += QLatin1Char(',');
                text += group;
            }
            built[static_cast<size_t>(n)] = std::move(text);
        }
        return built;
    }();
    return texts[static_cast<size_t>(rows)];
}

// Binds the text values of one statement from a UTF-8 arena that lives until the statement
// has run, so SQLite can use the bytes in place (SQLITE_STATIC) and a value costs neither an
// allocation nor a copy. This is the hot path of a refresh.
class StatementBinder {
public:
    StatementBinder(SqlStatement& stmt, qsizetype arenaBytes) : m_stmt(stmt) {
        if (m_arena.size() < arenaBytes) m_arena.resize(arenaBytes);
        m_next = m_arena.data();
    }

    // The arena size that the texts of these rows can need at most.
    static qsizetype arenaBytesFor(const ChannelItem* items, int rows) {
        qsizetype chars = 0;
        auto add = [&](const std::optional<QString>& text) { chars += text ? text->size() : 0; };
        for (int k = 0; k < rows; ++k) {
            const ChannelItem& item = items[k];
            chars +=
                item.id.size() + item.playlistId.size() + item.name.size() + item.streamUrl.size();
            add(item.logoUrl);
            add(item.groupName);
            add(item.seriesId);
            add(item.seriesTitle);
            add(item.streamId);
        }
        return chars * 3;  // UTF-16 to UTF-8 needs at most 3 bytes per code unit
    }

    void text(int index, const QString& value) {
        char* const begin = m_next;
        m_next = m_encoder.appendToBuffer(begin, value);
        sqlite3_bind_text(m_stmt.handle(), index, begin, int(m_next - begin), SQLITE_STATIC);
    }

    void staticText(int index, const QByteArray& value) {
        sqlite3_bind_text(m_stmt.handle(), index, value.constData(), int(value.size()),
                          SQLITE_STATIC);
    }

    void optionalText(int index, const std::optional<QString>& value) {
        if (value)
            text(index, *value);
        else
            m_stmt.bindNull(index);
    }

    void optionalInt(int index, const std::optional<int>& value) {
        if (value)
            m_stmt.bindInt(index, *value);
        else
            m_stmt.bindNull(index);
    }

private:
    SqlStatement& m_stmt;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    // One arena per database thread, reused by every statement; it grows to the largest
    // statement seen and stays.
    static thread_local QByteArray m_arena;
    char* m_next = nullptr;
};

thread_local QByteArray StatementBinder::m_arena;

QByteArray categoryText(ContentCategory category) {
    return enumName(category).toLatin1();
}

// Writes rows inside the caller's transaction, 64 rows per statement. A row's sort order is
// its sort hint when the source gave one, otherwise its position in the whole list written.
void insertSlice(SqliteConnection& db, const ChannelItem* items, qsizetype count,
                 qint64 startIndex) {
    static const std::array<QByteArray, 4> categories = {
        categoryText(ContentCategory::live), categoryText(ContentCategory::movie),
        categoryText(ContentCategory::series), categoryText(ContentCategory::episode)};
    for (qsizetype j = 0; j < count; j += kRowsPerStatement) {
        const int rows = static_cast<int>(std::min<qsizetype>(kRowsPerStatement, count - j));
        SqlStatement& stmt = db.prepare(insertStatementText(rows));
        StatementBinder bind(stmt, StatementBinder::arenaBytesFor(items + j, rows));
        for (int k = 0; k < rows; ++k) {
            const ChannelItem& item = items[j + k];
            const int p = k * kParamsPerRow;
            bind.text(p + 1, item.id);
            bind.text(p + 2, item.playlistId);
            bind.text(p + 3, item.name);
            bind.optionalText(p + 4, item.logoUrl);
            bind.text(p + 5, item.streamUrl);
            bind.staticText(p + 6, categories[static_cast<size_t>(item.category)]);
            bind.optionalText(p + 7, item.groupName);
            bind.optionalText(p + 8, item.seriesId);
            bind.optionalText(p + 9, item.seriesTitle);
            bind.optionalInt(p + 10, item.season);
            bind.optionalInt(p + 11, item.episode);
            stmt.bindInt(p + 12, item.sortHint ? qint64(*item.sortHint) : startIndex + j + k);
            bind.optionalText(p + 13, item.streamId);
            bind.optionalInt(p + 14, item.groupOrder);
        }
        while (stmt.step()) {
        }
        stmt.reset();  // the arena's bytes are reused by the next statement
    }
}

}  // namespace

QCoro::Task<void> LocalDatabaseService::replaceChannelsForPlaylist(QString playlistId,
                                                                   QList<ChannelItem> items) {
    auto job = [playlistId, items](SqliteConnection& db) {
        db.transaction([&] {
            // Usually the playlist's rows are the whole table (one playlist is loaded at a
            // time). Emptying the table then frees its pages wholesale instead of taking each
            // row out of every index: a third of the time for a 500k playlist.
            const bool othersStored =
                !db.select(QStringLiteral("SELECT 1 FROM channels WHERE playlist_id < ?1 "
                                          "UNION ALL SELECT 1 FROM channels WHERE playlist_id > ?1 "
                                          "LIMIT 1"),
                           {playlistId})
                     .isEmpty();
            if (othersStored)
                db.execute(QStringLiteral("DELETE FROM channels WHERE playlist_id = ?"),
                           {playlistId});
            else
                db.execute(QStringLiteral("DELETE FROM channels"));
            for (qsizetype i = 0; i < items.size(); i += kSliceRows) {
                const qsizetype end = std::min(i + kSliceRows, items.size());
                insertSlice(db, items.constData() + i, end - i, i);
            }
        });
    };
    co_await run(std::move(job));
}

QCoro::Task<void> LocalDatabaseService::insertChannelsChunk(QList<ChannelItem> items,
                                                            int startIndex) {
    if (items.isEmpty()) co_return;
    auto job = [items, startIndex](SqliteConnection& db) {
        db.transaction([&] { insertSlice(db, items.constData(), items.size(), startIndex); });
    };
    co_await run(std::move(job));
}

QCoro::Task<void> LocalDatabaseService::replaceSeriesEpisodes(QString seriesId,
                                                              QList<ChannelItem> items) {
    if (items.isEmpty()) co_return;
    auto job = [seriesId, items](SqliteConnection& db) mutable {
        db.transaction([&] {
            // The episodes take the place of the series' rows in the playlist order, one after
            // the other, so a series keeps its position in the grid once they are stored.
            const QVariantMap place =
                db.select(
                      QStringLiteral("SELECT MIN(group_order) as go, MIN(sort_order) as so FROM "
                                     "channels WHERE series_id = ? AND category = 'series'"),
                      {seriesId})
                    .value(0);
            const QVariant groupOrder = place.value(QStringLiteral("go"));
            const QVariant sortOrder = place.value(QStringLiteral("so"));
            for (qsizetype i = 0; i < items.size(); ++i) {
                ChannelItem& item = items[i];
                if (!item.groupOrder && !groupOrder.isNull()) item.groupOrder = groupOrder.toInt();
                if (!item.sortHint && !sortOrder.isNull())
                    item.sortHint = sortOrder.toInt() + int(i);
            }
            db.execute(QStringLiteral("DELETE FROM channels WHERE series_id = ? AND category = "
                                      "'series' AND stream_url = ''"),
                       {seriesId});
            insertSlice(db, items.constData(), items.size(), 0);
        });
    };
    co_await run(std::move(job));
}

QCoro::Task<void> LocalDatabaseService::cleanupFakeSeriesGroups(QString playlistId) {
    // A "group" that holds a single series is only the series' own name repeated by the
    // source; showing it as a category would list one card per category.
    auto job = [playlistId](SqliteConnection& db) {
        db.execute(
            QStringLiteral("UPDATE channels SET group_name = NULL "
                           "WHERE category = 'series' AND playlist_id = ? AND group_name IN ("
                           "SELECT group_name FROM channels "
                           "WHERE category = 'series' AND playlist_id = ? AND group_name IS "
                           "NOT NULL "
                           "GROUP BY group_name "
                           "HAVING COUNT(DISTINCT COALESCE(series_id, name)) <= 1"
                           ")"),
            {playlistId, playlistId});
    };
    co_await run(std::move(job));
}

// For the length of a bulk load the load's connection does not copy the log into the database
// file after each commit that takes it past 1,000 pages: each copy waits for two disk syncs,
// about 60 times for a 500k playlist, and holds up the next chunk. A log copier does it from a
// connection and thread of its own instead, alongside the writes (see LogCopier). Every commit
// stays as durable as before (in WAL mode with synchronous=NORMAL only copies sync), and a
// killed process leaves the committed chunks in the log for the next open.
QCoro::Task<void> LocalDatabaseService::beginBulkLoad() {
    auto job = [this](SqliteConnection& db) {
        // A build still under way after the previous load would sort rows about to go.
        if (m_indexBuilder) m_indexBuilder->cancel();
        m_indexBuilder.reset();
        dropIndexesForBulkLoad(db);
        db.executeScript(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        m_logCopier.reset();
        if (const char* file = sqlite3_db_filename(db.handle(), "main"); file && *file)
            m_logCopier = std::make_unique<LogCopier>(QString::fromUtf8(file), kLogCopyEveryMs);
        m_inBulkLoad = true;
    };
    co_await run(std::move(job));
}

QCoro::Task<void> LocalDatabaseService::endBulkLoad() {
    auto job = [this](SqliteConnection& db) {
        if (!m_inBulkLoad) return;
        m_inBulkLoad = false;
        // The copier copies what is left in the log, then hands it back to the writer's own
        // copies; the index builds' pages are copied by the builder's commits.
        db.executeScript(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(kWalAutoCheckpoint));
        if (m_logCopier) m_logCopier->finish();
        if (const char* file = sqlite3_db_filename(db.handle(), "main"); file && *file) {
            m_indexBuilder = std::make_unique<IndexBuilder>(QString::fromUtf8(file));
            return;
        }
        // A store in memory has no file for a second connection to open.
        ensurePageIndexes(db);
        db.executeScript(QStringLiteral("ANALYZE channels"));
    };
    co_await run(std::move(job));
}

QCoro::Task<void> LocalDatabaseService::waitForIndexes() {
    auto job = [this](SqliteConnection&) { m_indexBuilder.reset(); };
    co_await run(std::move(job));
}

QCoro::Task<void> LocalDatabaseService::clearCache() {
    auto job = [](SqliteConnection& db) {
        db.execute(QStringLiteral("DELETE FROM channels"));
        db.execute(QStringLiteral("DELETE FROM watch_history"));
    };
    co_await run(std::move(job));
}

}  // namespace stellacast
