#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

#include "data/models/channel.h"
#include "data/services/database/order_fragments.h"

namespace stellacast {

class LocalDatabaseService;

// The series grid's pages. The grid is a ChannelPageModel, so each series travels as a card
// entry: id = series id, name = title, logo = poster, category series.
ChannelItem seriesCard(const SeriesItem& series);
SeriesItem seriesFromCard(const ChannelItem& card);

// One page of a category's series (of its first 500 in the chosen order), read from the store.
QCoro::Task<QList<ChannelItem>> readSeriesPage(LocalDatabaseService* db,
                                               std::optional<QString> group, SeriesOrder order,
                                               int offset);
// The search hits for a trimmed query: one page.
QCoro::Task<QList<ChannelItem>> readSeriesSearch(LocalDatabaseService* db, QString query,
                                                 int offset);
// The favorite series in favorite order, or the series of the recently watched episodes, most
// recent first: one page.
QCoro::Task<QList<ChannelItem>> readMarkedSeries(LocalDatabaseService* db, bool recent, int offset);

}  // namespace stellacast
