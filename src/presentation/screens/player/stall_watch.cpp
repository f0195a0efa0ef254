/*
 * Turns the time since the last progress into a reconnecting state and a give-up signal.
 * setWaiting arms a stopwatch and a 200 ms ticker, progressed restarts the stopwatch, and each
 * tick compares the time waited with both limits.
 */
#include "presentation/screens/player/stall_watch.h"

namespace stellacast {

StallWatch::StallWatch(QObject* parent) : QObject(parent) {
    // Ticks often enough that the shown seconds and both limits are met within a fifth of a
    // second.
    m_ticker.setInterval(200);
    connect(&m_ticker, &QTimer::timeout, this, &StallWatch::tick);
}

// Takes effect at the next tick, without restarting the count.
void StallWatch::setLimits(std::chrono::milliseconds reconnectAfter,
                           std::chrono::milliseconds giveUpAfter) {
    m_reconnectAfter = reconnectAfter;
    m_giveUpAfter = giveUpAfter;
}

void StallWatch::setWaiting(bool waiting) {
    if (waiting == m_waiting) return;
    m_waiting = waiting;
    reset();
    if (waiting) {
        m_since.start();
        m_ticker.start();
    } else {
        m_ticker.stop();
    }
}

void StallWatch::progressed() {
    if (!m_waiting) return;
    m_since.start();
    reset();
}

// Emits changed only when something was shown, so repeated progress reports send no signal.
void StallWatch::reset() {
    if (!m_reconnecting && m_seconds == 0) return;
    m_reconnecting = false;
    m_seconds = 0;
    Q_EMIT changed();
}

void StallWatch::tick() {
    if (!m_waiting) return;
    const std::chrono::milliseconds waited{m_since.elapsed()};
    // setWaiting(false) stops the ticker before gaveUp is emitted, so a handler that starts
    // waiting again gets a fresh count.
    if (waited >= m_giveUpAfter) {
        setWaiting(false);
        Q_EMIT gaveUp();
        return;
    }
    if (waited < m_reconnectAfter) return;
    // With the default 3 s limit, 3400 ms waited shows 3; changed fires only when this whole
    // number moves, about once a second.
    const int seconds = int(waited.count() / 1000);
    if (m_reconnecting && seconds == m_seconds) return;
    m_reconnecting = true;
    m_seconds = seconds;
    Q_EMIT changed();
}

}  // namespace stellacast
