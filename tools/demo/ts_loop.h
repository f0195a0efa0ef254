#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

namespace stellacast::demo {

// A loop of MPEG-TS segments played as an endless live stream. Segment number n is loop
// n / count, file n % count; each later loop is rewritten so that its timestamps (PTS, DTS,
// PCR) carry on from the previous loop and every packet's continuity counter follows on, so a
// player sees one unbroken stream instead of a jump back in time at every turn of the loop.
class TsLoop {
public:
    // `loopTicks`: the loop's length on the 90 kHz clock; each loop starts that much later.
    TsLoop(QList<QByteArray> segments, qint64 loopTicks);

    int count() const { return int(m_segments.size()); }
    QByteArray segment(qint64 sequence) const;

private:
    QList<QByteArray> m_segments;
    qint64 m_loopTicks;
    QHash<int, int> m_counterAdvance;  // per PID: payload packets in one loop, modulo 16
};

}  // namespace stellacast::demo
