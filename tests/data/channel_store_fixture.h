#pragma once

#include <sqlite3.h>

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QStringList>

#include "core/utils/error.h"
#include "await_task.h"
#include "data/services/local_database_service.h"

namespace stellacast::test {

// An entry with the fields the store's queries look at; the rest stay absent.
inline ChannelItem makeEntry(const QString& id, ContentCategory category,
                             std::optional<QString> group = {}, const QString& name = {}) {
    ChannelItem item;
    item.id = id;
    item.playlistId = QStringLiteral("p1");
    item.name = name.isEmpty() ? QStringLiteral("Entry ") + id : name;
    item.streamUrl = QStringLiteral("http://127.0.0.1/stream/") + id;
    item.category = category;
    item.groupName = std::move(group);
    return item;
}

inline QList<ChannelItem> makeEntries(int count, const QString& prefix = QStringLiteral("e"),
                                      ContentCategory category = ContentCategory::live) {
    QList<ChannelItem> items;
    for (int i = 0; i < count; ++i) items.append(makeEntry(prefix + QString::number(i), category));
    return items;
}

// An episode row (or, with an empty stream, a series placeholder row).
inline ChannelItem makeEpisode(const QString& id, std::optional<QString> seriesId,
                               const QString& name, std::optional<int> season,
                               std::optional<int> episode, std::optional<QString> group = {}) {
    ChannelItem item = makeEntry(id, ContentCategory::series, std::move(group), name);
    item.seriesId = seriesId;
    item.seriesTitle = seriesId;
    item.season = season;
    item.episode = episode;
    return item;
}

// The ids of entries or series, in order, for comparing pages.
inline QStringList idsOf(const QList<ChannelItem>& items) {
    QStringList ids;
    for (const auto& item : items) ids << item.id;
    return ids;
}

inline QStringList seriesIdsOf(const QList<SeriesItem>& series) {
    QStringList ids;
    for (const auto& item : series) ids << item.seriesId;
    return ids;
}

// Empties the tables between cases; every case starts from an empty store.
inline void clearStore(LocalDatabaseService& db) {
    awaitTask(db.run([](SqliteConnection& c) {
        c.executeScript(QStringLiteral(
            "DELETE FROM channels; DELETE FROM favorites; DELETE FROM watch_history;"));
    }));
}

inline qint64 scalar(LocalDatabaseService& db, const QString& sql,
                     const QVariantList& params = {}) {
    return awaitTask(db.run([sql, params](SqliteConnection& c) {
        const QList<QVariantMap> rows = c.select(sql, params);
        return rows.isEmpty() ? qint64(-1) : rows.first().first().toLongLong();
    }));
}

// Records the text of every statement the store's connection runs, as SQLite reports it.
class StatementTrace {
public:
    explicit StatementTrace(LocalDatabaseService& db) : m_db(db) {
        awaitTask(m_db.run([this](SqliteConnection& c) {
            sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, &StatementTrace::onStatement, this);
        }));
    }
    ~StatementTrace() {
        awaitTask(m_db.run(
            [](SqliteConnection& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); }));
    }

    QStringList statements() const {
        QMutexLocker lock(&m_mutex);
        return m_statements;
    }
    void clear() {
        QMutexLocker lock(&m_mutex);
        m_statements.clear();
    }
    // Rows per INSERT INTO channels, in the order the statements ran.
    QList<int> insertRowCounts() const {
        QList<int> counts;
        for (const auto& sql : statements())
            if (sql.startsWith(QLatin1String("INSERT OR REPLACE INTO channels")))
                counts.append(int(sql.count(QLatin1String("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"))));
        return counts;
    }

private:
    static int onStatement(unsigned, void* context, void*, void* text) {
        auto* self = static_cast<StatementTrace*>(context);
        const QString sql = QString::fromUtf8(static_cast<const char*>(text));
        if (sql.startsWith(QLatin1String("--"))) return 0;  // trigger sub-programs
        QMutexLocker lock(&self->m_mutex);
        self->m_statements.append(sql);
        return 0;
    }

    LocalDatabaseService& m_db;
    mutable QMutex m_mutex;
    QStringList m_statements;
};

}  // namespace stellacast::test
