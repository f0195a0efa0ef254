#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace stellacast::cli {

// Measures how long the event loop is held up: a 5 ms timer records the largest gap between two
// of its ticks (a player window would freeze that long), and the most processor time the loop's
// thread spent between two ticks (the part of a gap that is the program's own work, not the
// machine running other things).
class StallMeter : public QObject {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 busy = threadNanoseconds();
            m_longest = std::max(m_longest, now - m_last);
            m_busiest = std::max(m_busiest, busy - m_lastBusy);
            m_last = now;
            m_lastBusy = busy;
        });
        m_clock.start();
        m_lastBusy = threadNanoseconds();
        m_timer.start();
    }
    double longestMilliseconds() const { return double(m_longest) / 1e6; }
    double busiestMilliseconds() const { return double(m_busiest) / 1e6; }

private:
    static qint64 threadNanoseconds() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastBusy = 0;
    qint64 m_busiest = 0;
};

}  // namespace stellacast::cli
