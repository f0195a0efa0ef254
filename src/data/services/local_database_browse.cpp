// Paged, grouped and searched reads of channel rows for the browse screens. Every value from a
// record or the user is bound; only fixed conditions, placeholder runs and the closed set of
// order fragments become statement text.
#include "data/services/database/channel_rows.h"
#include "data/services/local_database_service.h"

namespace stellacast {

namespace {

constexpr int kPageSize = 60;
constexpr int kSearchLimit = 60;
// Groups up to this many rows are read by sorting the group (see getChannelsPaged).
constexpr int kSortedGroupRows = 20000;

}  // namespace

QCoro::Task<QList<ChannelItem>> LocalDatabaseService::getChannelsPaged(
    ContentCategory category, std::optional<QString> group, int offset,
    std::optional<ChannelOrder> orderBy) {
    const bool plainName =
        orderBy == ChannelOrder::nameDesc || orderBy == ChannelOrder::nameAscPlain;
    QStringList conditions;
    QVariantList params;
    if (plainName && category == ContentCategory::movie && !group) {
        // Spelled out, not bound: only then can SQLite read the page from the indexes that
        // hold the movie rows alone in these two orders.
        conditions << QStringLiteral("category = 'movie'");
    } else {
        conditions << QStringLiteral("category = ?");
        params << enumName(category);
    }
    if (group) {
        conditions << QStringLiteral("group_name = ?");
        params << *group;
    }
    QString order = orderBy ? orderFragment(*orderBy) : QStringLiteral("name COLLATE NOCASE");
    // Rows with equal names keep the order of their rowids, as when SQLite sorts the section
    // itself. Spelled out for the two plain name orders, so each page is read from the index
    // that runs its way, not from the other one walked backwards (which would turn such rows
    // around).
    if (plainName) order += QStringLiteral(", rowid ASC");
    const QString where = conditions.join(QStringLiteral(" AND "));
    const QString tail = QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ? OFFSET ?");
    const QString walked = QStringLiteral("SELECT * FROM channels WHERE ") + where + tail;
    // For a group, SQLite prefers walking the whole section's page index and skipping the
    // rows of other groups (50-70 ms for a group late in 175,000 movies) over sorting the
    // group. Reading the group's rows through the group index and sorting them takes a few
    // milliseconds while the group is a small share of its section; a large group is dense
    // enough in the section that the walk stops early. The sort keeps rows with equal keys in
    // rowid order, as the walk does.
    const QString sorted = QStringLiteral("SELECT * FROM channels WHERE rowid IN (SELECT rowid "
                                          "FROM channels WHERE ") +
                           where + QStringLiteral(")") + QStringLiteral(" ORDER BY ") + order +
                           (plainName ? QString() : QStringLiteral(", rowid ASC")) +
                           QStringLiteral(" LIMIT ? OFFSET ?");
    const QString sized = QStringLiteral("SELECT COUNT(*) AS cnt FROM (SELECT 1 FROM channels "
                                         "WHERE ") +
                          where + QStringLiteral(" LIMIT ?)");
    const QVariantList filter = params;
    params << kPageSize << std::max(offset, 0);
    const bool grouped = group.has_value();
    auto job = [walked, sorted, sized, filter, params, grouped](SqliteConnection& db) {
        if (grouped) {
            QVariantList bounded = filter;
            bounded << kSortedGroupRows + 1;
            const int rows = db.select(sized, bounded).value(0).value(QStringLiteral("cnt")).toInt();
            if (rows <= kSortedGroupRows) return selectChannels(db, sorted, params);
        }
        return selectChannels(db, walked, params);
    };
    co_return co_await run(std::move(job));
}

QCoro::Task<QList<GroupCount>> LocalDatabaseService::getGroups(ContentCategory category,
                                                               GroupOrder orderBy) {
    const QString sql = QStringLiteral(
                            "SELECT group_name, COUNT(*) as cnt FROM channels WHERE category = ? "
                            "GROUP BY group_name ORDER BY ") +
                        orderFragment(orderBy);
    const QString section = enumName(category);
    auto job = [sql, section](SqliteConnection& db) {
        QList<GroupCount> groups;
        for (const auto& row : db.select(sql, {section})) {
            const QVariant name = row.value(QStringLiteral("group_name"));
            groups.append({name.isNull() ? QStringLiteral("Uncategorised") : name.toString(),
                           row.value(QStringLiteral("cnt")).toInt()});
        }
        return groups;
    };
    co_return co_await run(std::move(job));
}

QCoro::Task<int> LocalDatabaseService::countChannels(std::optional<ContentCategory> category,
                                                     std::optional<QString> playlistId) {
    QStringList conditions;
    QVariantList params;
    if (category) {
        conditions << QStringLiteral("category = ?");
        params << enumName(*category);
    }
    if (playlistId) {
        conditions << QStringLiteral("playlist_id = ?");
        params << *playlistId;
    }
    QString sql = QStringLiteral("SELECT COUNT(*) as cnt FROM channels");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    auto job = [sql, params](SqliteConnection& db) {
        return db.select(sql, params).value(0).value(QStringLiteral("cnt")).toInt();
    };
    co_return co_await run(std::move(job));
}

QCoro::Task<std::optional<ChannelItem>> LocalDatabaseService::getChannelById(QString id) {
    auto job = [id](SqliteConnection& db) -> std::optional<ChannelItem> {
        const auto items =
            selectChannels(db, QStringLiteral("SELECT * FROM channels WHERE id = ? LIMIT 1"), {id});
        if (items.isEmpty()) return std::nullopt;
        return items.first();
    };
    co_return co_await run(std::move(job));
}

QCoro::Task<QList<ChannelItem>> LocalDatabaseService::getChannelsByIds(QStringList ids) {
    const QStringList distinct = distinctInOrder(ids);
    if (distinct.isEmpty()) co_return {};
    const QString sql = QStringLiteral("SELECT * FROM channels WHERE id IN (") +
                        placeholders(distinct.size()) + QLatin1Char(')');
    QVariantList params;
    params.reserve(distinct.size());
    for (const auto& id : distinct) params << id;
    auto job = [sql, params](SqliteConnection& db) { return selectChannels(db, sql, params); };
    co_return co_await run(std::move(job));
}

QCoro::Task<QList<ChannelItem>> LocalDatabaseService::searchChannels(
    QString query, std::optional<ContentCategory> category) {
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) co_return {};
    QStringList conditions{QStringLiteral("name LIKE ? ESCAPE '\\'")};
    QVariantList params{containsPattern(trimmed)};
    if (category) {
        conditions << QStringLiteral("category = ?");
        params << enumName(*category);
    }
    params << kSearchLimit;
    const QString sql = QStringLiteral("SELECT * FROM channels WHERE ") +
                        conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT ?");
    auto job = [sql, params](SqliteConnection& db) { return selectChannels(db, sql, params); };
    co_return co_await run(std::move(job));
}

}  // namespace stellacast
