#include "live_hls_playlist.h"

namespace stellacast::demo {

// With nowMs 10500, segmentMs 2000 and window 4, slot 5 is current and segments 2 to 5 are listed;
// near time zero the first slot clamps to 0.
QByteArray liveHlsPlaylist(qint64 nowMs, int segmentMs, int window, const QString& segmentBase) {
    const qint64 current = nowMs / segmentMs;
    const qint64 first = qMax<qint64>(0, current - window + 1);
    const QByteArray duration = QByteArray::number(double(segmentMs) / 1000.0, 'f', 3);

    QByteArray out = "#EXTM3U\n#EXT-X-VERSION:3\n";
    out += "#EXT-X-TARGETDURATION:" + QByteArray::number((segmentMs + 999) / 1000) + '\n';
    out += "#EXT-X-MEDIA-SEQUENCE:" + QByteArray::number(first) + '\n';
    for (qint64 n = first; n <= current; ++n) {
        out += "#EXTINF:" + duration + ",\n";
        out += segmentBase.toUtf8() + QByteArray::number(n) + ".ts\n";
    }
    return out;
}

}  // namespace stellacast::demo
