#pragma once

#include <QJsonObject>

namespace stellacast::demo {

class DemoCatalogue;
struct LiveChannel;

// The "get_short_epg" answer for one channel: `limit` programmes starting with the one on air
// at `nowSecs` (seconds since the epoch), titles and descriptions in Base64 as Xtream servers
// send them, times both as UTC text and as timestamps.
QJsonObject shortEpg(const DemoCatalogue& catalogue, const LiveChannel& channel, qint64 nowSecs,
                     int limit);

}  // namespace stellacast::demo
