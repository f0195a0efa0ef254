// Series reads. A series is the set of "series" rows sharing COALESCE(series_id, name), so a
// row without a series id forms a series of its own name. Placeholder rows (no stream) give a
// series its card but never appear as seasons or episodes.
#include <QHash>

#include "data/services/database/channel_rows.h"
#include "data/services/local_database_service.h"

namespace stellacast {

namespace {

// Caps getSeriesList and bounds getSeriesPage: offset 480 gives a page of min(60, 20) = 20 series,
// and offset 500 or more gives an empty page without a query.
constexpr int kSeriesListLimit = 500;
constexpr int kSeriesSearchLimit = 60;
constexpr int kSeriesPageSize = 60;

// "rowid" in a grouped statement (the recentlyAdded order) is the rowid of the last row SQLite
// happens to visit in each series, so the answer depends on the order rows are read in. The
// series reads always walk the section's own index, whatever other indexes the file has, so
// they answer as they always have.
const QString& seriesColumns() {
    // The text ends in WHERE, so each caller appends its conditions and then seriesGrouping.
    // Aggregates cover only the rows those conditions keep; episode_count skips placeholder rows,
    // so a placeholder-only series shows 0, and a row without a season counts as season 1.
    static const QString text = QStringLiteral(
        "SELECT COALESCE(series_id, name) as series_id, "
        "COALESCE(MIN(series_title), series_id, name) as title, MIN(logo_url) as poster, "
        "MIN(group_name) as group_name, MIN(playlist_id) as playlist_id, "
        "COUNT(CASE WHEN stream_url != '' THEN 1 END) as episode_count, "
        "MAX(COALESCE(season, 1)) as max_season FROM channels INDEXED BY idx_ch_category "
        "WHERE ");
    return text;
}

const QString& seriesGrouping() {
    // The key must be the same COALESCE as the selected series_id, the IN filter of getSeriesByIds
    // and countSeries, or ids would not match the groups they name.
    static const QString text = QStringLiteral(" GROUP BY COALESCE(series_id, name)");
    return text;
}

QList<SeriesItem> selectSeries(SqliteConnection& db, const QString& sql,
                               const QVariantList& params) {
    QList<SeriesItem> series;
    // Rows map through SeriesItem::fromRow in the order SQLite returns them, so the ORDER BY in
    // sql sets the list order.
    for (const auto& row : db.select(sql, params)) series.append(SeriesItem::fromRow(row));
    return series;
}

}  // namespace

QCoro::Task<QList<SeriesItem>> LocalDatabaseService::getSeriesList(std::optional<QString> group,
                                                                   SeriesOrder orderBy) {
    auto read = seriesRange(std::move(group), orderBy, 0, kSeriesListLimit);
    co_return co_await read;
}

QCoro::Task<QList<SeriesItem>> LocalDatabaseService::getSeriesPage(std::optional<QString> group,
                                                                   SeriesOrder orderBy,
                                                                   int offset) {
    // A negative offset reads from the first series.
    offset = std::max(offset, 0);
    const int limit = std::min(kSeriesPageSize, kSeriesListLimit - offset);
    if (limit <= 0) co_return {};
    auto read = seriesRange(std::move(group), orderBy, offset, limit);
    co_return co_await read;
}

QCoro::Task<QList<SeriesItem>> LocalDatabaseService::seriesRange(std::optional<QString> group,
                                                                 SeriesOrder orderBy, int offset,
                                                                 int limit) {
    // Parameters are bound in placeholder order: the group when given, then limit and offset. With
    // a group, the aggregates cover only that group's rows, so a series spread over groups shows
    // partial counts.
    QString sql = seriesColumns() + QStringLiteral("category = 'series'");
    QVariantList params;
    if (group) {
        sql += QStringLiteral(" AND group_name = ?");
        params << *group;
    }
    sql += seriesGrouping() + QStringLiteral(" ORDER BY ") + orderFragment(orderBy) +
           QStringLiteral(" LIMIT ? OFFSET ?");
    params << limit << offset;
    auto job = [sql, params](SqliteConnection& db) { return selectSeries(db, sql, params); };
    co_return co_await run(std::move(job));
}

QCoro::Task<int> LocalDatabaseService::countSeries() {
    auto job = [](SqliteConnection& db) {
        // Counts every series key, placeholder-only series included and without the 500 cap, so it
        // can exceed what getSeriesList returns. QList::value(0) on an empty result gives an empty
        // map, so cnt reads 0.
        return db
            .select(QStringLiteral("SELECT COUNT(DISTINCT COALESCE(series_id, name)) as cnt "
                                   "FROM channels WHERE category = 'series'"))
            .value(0)
            .value(QStringLiteral("cnt"))
            .toInt();
    };
    co_return co_await run(std::move(job));
}

QCoro::Task<QList<GroupCount>> LocalDatabaseService::getSeriesGroups(GroupOrder orderBy) {
    // A series whose rows sit in several groups is counted once in each of them.
    const QString sql =
        QStringLiteral(
            "SELECT group_name as label, COUNT(DISTINCT COALESCE(series_id, name)) as "
            "cnt FROM channels WHERE category = 'series' AND group_name IS NOT NULL "
            "GROUP BY group_name ORDER BY ") +
        orderFragment(orderBy);
    auto job = [sql](SqliteConnection& db) {
        QList<GroupCount> groups;
        for (const auto& row : db.select(sql)) {
            const QVariant label = row.value(QStringLiteral("label"));
            groups.append({label.isNull() ? QStringLiteral("Unknown") : label.toString(),
                           row.value(QStringLiteral("cnt")).toInt()});
        }
        return groups;
    };
    co_return co_await run(std::move(job));
}

QCoro::Task<QList<SeriesItem>> LocalDatabaseService::getSeriesByIds(QStringList ids) {
    // Example: ids [b, a, b, z] query b and a once each; z, with no rows, is dropped, and the
    // result keeps the order b, a.
    const QStringList distinct = distinctInOrder(ids);
    // An empty list returns before an empty IN () clause is built.
    if (distinct.isEmpty()) co_return {};
    const QString sql = seriesColumns() +
                        QStringLiteral("category = 'series' AND COALESCE(series_id, name) IN (") +
                        placeholders(distinct.size()) + QLatin1Char(')') + seriesGrouping();
    QVariantList params;
    params.reserve(distinct.size());
    for (const auto& id : distinct) params << id;
    auto job = [sql, params](SqliteConnection& db) { return selectSeries(db, sql, params); };
    const auto found = co_await run(std::move(job));
    QHash<QString, SeriesItem> byId;
    // The grouped query returns series in no set order; the map lets the loop below restore the
    // caller's order.
    for (const auto& series : found) byId.insert(series.seriesId, series);
    QList<SeriesItem> ordered;
    for (const auto& id : distinct) {
        const auto it = byId.constFind(id);
        if (it != byId.constEnd()) ordered.append(*it);
    }
    co_return ordered;
}

QCoro::Task<QList<SeriesItem>> LocalDatabaseService::searchSeries(QString query) {
    // A query of only whitespace returns nothing without reading the database.
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) co_return {};
    // The LIKE filters rows before grouping, so a series is found when any of its rows matches,
    // and its episode count and poster come from the matching rows only.
    const QString sql =
        seriesColumns() +
        QStringLiteral(
            "category = 'series' AND COALESCE(series_title, series_id, name) LIKE ? "
            "ESCAPE '\\'") +
        seriesGrouping() + QStringLiteral(" ORDER BY title COLLATE NOCASE LIMIT ?");
    // containsPattern's text is matched with a backslash as the escape character.
    const QVariantList params{containsPattern(trimmed), kSeriesSearchLimit};
    auto job = [sql, params](SqliteConnection& db) { return selectSeries(db, sql, params); };
    co_return co_await run(std::move(job));
}

QCoro::Task<QList<int>> LocalDatabaseService::getSeasons(QString seriesId) {
    // The two-part match mirrors COALESCE(series_id, name): rows with this series id, and rows
    // without one whose name equals it. Placeholder rows, with an empty stream_url, add no season.
    auto job = [seriesId](SqliteConnection& db) {
        QList<int> seasons;
        const auto rows = db.select(
            QStringLiteral("SELECT DISTINCT COALESCE(season, 1) as season FROM channels "
                           "WHERE (series_id = ? OR (series_id IS NULL AND name = ?)) "
                           "AND category = 'series' AND stream_url != '' ORDER BY season ASC"),
            {seriesId, seriesId});
        for (const auto& row : rows) seasons.append(row.value(QStringLiteral("season")).toInt());
        return seasons;
    };
    co_return co_await run(std::move(job));
}

QCoro::Task<QList<ChannelItem>> LocalDatabaseService::getEpisodes(QString seriesId, int season) {
    // Same series match and placeholder filter as getSeasons; episodes without a number sort first
    // as 0, and ties go by name ignoring case.
    auto job = [seriesId, season](SqliteConnection& db) {
        return selectChannels(
            db,
            QStringLiteral("SELECT * FROM channels "
                           "WHERE (series_id = ? OR (series_id IS NULL AND name = ?)) "
                           "AND category = 'series' AND stream_url != '' "
                           "AND COALESCE(season, 1) = ? "
                           "ORDER BY COALESCE(episode, 0) ASC, name COLLATE NOCASE ASC"),
            {seriesId, seriesId, season});
    };
    co_return co_await run(std::move(job));
}

}  // namespace stellacast
