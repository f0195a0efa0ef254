#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace stellacast::cli {

// Measures how long the event loop is held up: a 5 ms timer records the largest gap between two
// of its ticks. A player window would freeze for that long.
class StallMeter : public QObject {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (now - m_last > m_longest) m_longest = now - m_last;
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    double longestMilliseconds() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

}  // namespace stellacast::cli
