#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>

namespace stellacast {

// Counts how long a stream that should be moving has not moved. While the player waits for
// pictures (an open in progress, or playback that is not paused by the user) every position
// change counts as progress; when none arrives for `reconnectAfter` the player says it is
// reconnecting, and after `giveUpAfter` it gives up, so a dead stream never spins for ever.
class StallWatch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kReconnectAfter{3000};
    static constexpr std::chrono::milliseconds kGiveUpAfter{30000};

    explicit StallWatch(QObject* parent = nullptr);

    void setLimits(std::chrono::milliseconds reconnectAfter, std::chrono::milliseconds giveUpAfter);
    // Whether the stream is expected to deliver now; turning it on starts counting afresh.
    void setWaiting(bool waiting);
    bool isWaiting() const { return m_waiting; }
    // Something arrived: counting starts again.
    void progressed();

    std::chrono::milliseconds giveUpAfter() const { return m_giveUpAfter; }
    bool isReconnecting() const { return m_reconnecting; }
    // Whole seconds without progress while reconnecting, 0 otherwise.
    int stalledSeconds() const { return m_reconnecting ? m_seconds : 0; }

Q_SIGNALS:
    void changed();
    void gaveUp();

private:
    void tick();
    void reset();

    std::chrono::milliseconds m_reconnectAfter = kReconnectAfter;
    std::chrono::milliseconds m_giveUpAfter = kGiveUpAfter;
    bool m_waiting = false;
    bool m_reconnecting = false;
    int m_seconds = 0;
    QElapsedTimer m_since;
    QTimer m_ticker;
};

}  // namespace stellacast
