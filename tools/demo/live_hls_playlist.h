#pragma once

#include <QByteArray>
#include <QString>

namespace stellacast::demo {

// A live HLS media playlist over a loop of `segmentCount` segments: segment number n is played
// from the wall clock's n-th slot of `segmentMs` and served as file n % segmentCount. The
// window holds the last `window` slots up to now, so it advances with wall time; every return
// to the loop's first segment is marked as a discontinuity. Segment addresses are
// segmentBase + n + ".ts".
QByteArray liveHlsPlaylist(qint64 nowMs, int segmentCount, int segmentMs, int window,
                           const QString& segmentBase);

}  // namespace stellacast::demo
