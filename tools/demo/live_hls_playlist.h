#pragma once

#include <QByteArray>
#include <QString>

namespace stellacast::demo {

// A live HLS media playlist whose segment number n covers the wall clock's n-th slot of
// `segmentMs`: the window holds the last `window` slots up to now, so it advances with wall
// time and never ends. Segment addresses are segmentBase + n + ".ts".
QByteArray liveHlsPlaylist(qint64 nowMs, int segmentMs, int window, const QString& segmentBase);

}  // namespace stellacast::demo
