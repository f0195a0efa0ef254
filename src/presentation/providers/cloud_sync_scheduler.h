#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>

namespace stellacast {

class AppContainer;

// Runs the cloud playlist synchronisation shortly after start, whenever the application becomes
// active again after having been inactive, and every 900 seconds; never two runs at once. A run
// that got the device's list merges it and then has the container recreate the playlist
// manager; a run without a list changes nothing.
class CloudSyncScheduler : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds firstDelay{std::chrono::seconds(1)};
        std::chrono::milliseconds interval{std::chrono::seconds(900)};
    };

    explicit CloudSyncScheduler(AppContainer& container, QObject* parent = nullptr);
    CloudSyncScheduler(AppContainer& container, Timing timing, QObject* parent = nullptr);

    // Arms the timers and follows the application's active state.
    void start();
    // One synchronisation now, unless one is running (then this ends at once with false).
    // True when the list was obtained and merged.
    QCoro::Task<bool> runOnce();
    bool isRunning() const { return m_running; }

signals:
    void runEnded(bool completed);

private:
    void trigger();

    AppContainer& m_container;
    Timing m_timing;
    QTimer m_interval;
    bool m_running = false;
    bool m_wasInactive = false;
};

}  // namespace stellacast
