#pragma once

#include <QList>
#include <QString>

#include "data/models/channel.h"

namespace stellacast {

// What the episode scan of a cached M3U playlist looks for.
struct M3uSeriesLookupParams {
    QString cachePath;
    QString playlistId;
    QString seriesId;  // for M3U series, the series title
};

// Reads the cached playlist line by line with the parse's own line rules and classifier and
// answers the episodes of one series, in file order. A missing file gives an empty list; a read
// failure throws Error. Blocking: run it on a worker thread.
QList<ChannelItem> scanM3uForSeries(const M3uSeriesLookupParams& params);

}  // namespace stellacast
