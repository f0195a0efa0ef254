/*
 * Turns stored series into the card entries the series grid shows, and reads them for three kinds
 * of page: one category in an order, a search, and the favorite or recently watched series. Each
 * reader awaits the store, then maps every returned series to a card through cards(). Search and
 * marked lists come as a single page, and any later offset yields an empty list.
 */
#include "presentation/screens/series/series_pages.h"

#include "data/services/local_database_service.h"

namespace stellacast {

namespace {

// Maps series[from, from + count) to cards, clamped to the list. With 10 series, from 8 and count
// 5, end is min(10, 13) = 10, so only 8 and 9 become cards. A negative from starts at 0.
QList<ChannelItem> cards(const QList<SeriesItem>& series, int from, int count) {
    QList<ChannelItem> page;
    const int end = std::min<int>(int(series.size()), from + count);
    for (int i = std::max(0, from); i < end; ++i) page.append(seriesCard(series[i]));
    return page;
}

}  // namespace

ChannelItem seriesCard(const SeriesItem& series) {
    ChannelItem card;
    card.id = series.seriesId;
    card.name = series.title;
    card.logoUrl = series.poster;
    card.category = ContentCategory::series;
    card.groupName = series.groupName;
    card.playlistId = series.playlistId.value_or(QString());
    card.seriesId = series.seriesId;
    card.seriesTitle = series.title;
    return card;
}

// Undoes seriesCard. A card that never carried the series fields falls back to its own id and
// name, and an empty playlist id leaves the series without one.
SeriesItem seriesFromCard(const ChannelItem& card) {
    SeriesItem series;
    series.seriesId = card.seriesId.value_or(card.id);
    series.title = card.seriesTitle.value_or(card.name);
    series.poster = card.logoUrl;
    series.groupName = card.groupName;
    if (!card.playlistId.isEmpty()) series.playlistId = card.playlistId;
    return series;
}

QCoro::Task<QList<ChannelItem>> readSeriesPage(LocalDatabaseService* db,
                                               std::optional<QString> group, SeriesOrder order,
                                               int offset) {
    const QList<SeriesItem> page = co_await db->getSeriesPage(std::move(group), order, offset);
    co_return cards(page, 0, int(page.size()));
}

QCoro::Task<QList<ChannelItem>> readSeriesSearch(LocalDatabaseService* db, QString query,
                                                 int offset) {
    if (offset > 0) co_return {};
    const QList<SeriesItem> hits = co_await db->searchSeries(std::move(query));
    co_return cards(hits, 0, int(hits.size()));
}

QCoro::Task<QList<ChannelItem>> readMarkedSeries(LocalDatabaseService* db, bool recent,
                                                 int offset) {
    if (offset > 0) co_return {};
    QStringList seriesIds;
    if (recent) {
        // The history holds episode ids; each names its series once, most recent first.
        const QStringList ids = co_await db->getRecentlyWatchedChannelIds();
        const QList<ChannelItem> watched = co_await db->getChannelsByIds(ids);
        // Keeps only series episodes, and only the first time each series appears, so seriesIds
        // follows the order of each series' first entry in the history.
        for (const ChannelItem& item : watched)
            if (item.category == ContentCategory::series && item.seriesId &&
                !seriesIds.contains(*item.seriesId))
                seriesIds.append(*item.seriesId);
    } else {
        seriesIds = co_await db->getFavoriteIds();
    }
    const QList<SeriesItem> series = co_await db->getSeriesByIds(seriesIds);
    co_return cards(series, 0, int(series.size()));
}

}  // namespace stellacast
