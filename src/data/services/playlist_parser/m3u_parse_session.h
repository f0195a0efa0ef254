#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <coroutine>
#include <memory>

#include "data/services/playlist_parser/m3u_worker.h"

namespace stellacast {

// The event loop's side of one parse: it owns the worker thread, the message queue and the
// silence watchdog, hands out the worker's messages one at a time, and ends the worker on every
// outcome (also when it is destroyed early), so no worker outlives its parse.
class M3uParseSession : public QObject {
    Q_OBJECT
public:
    struct Event {
        bool timedOut = false;
        M3uMessage message;
    };
    static constexpr qsizetype kQueueCapacity = 8;

    M3uParseSession(M3uSourceKind kind, M3uParseParams params, SourceHttpSettings http,
                    std::chrono::milliseconds watchdog);
    ~M3uParseSession() override;

    void start();
    // The next message in the worker's order, or a timeout once the worker has been silent for
    // the watchdog's length. Only one caller waits at a time.
    QCoro::Task<Event> next();
    // Cancels the watchdog, stops and joins the worker thread. Idempotent.
    void shutdown();
    // Gives a batch the event loop has finished with back to the worker, which frees it.
    void recycle(QList<ChannelItem> batch);
    // Messages waiting for the event loop.
    qsizetype queuedMessages() const { return m_queue->size(); }

private:
    // Suspends next() until wakeWaiter() resumes it from the event loop.
    struct WakeAwaiter {
        M3uParseSession* session;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { session->m_waiter = handle; }
        void await_resume() const noexcept {}
    };

    void onPosted();
    void onWatchdog();
    // Resumes the waiting next() through the event loop, never from inside the caller, so a
    // parse that ends there cannot delete the session under its own feet.
    void wakeWaiter();

    std::shared_ptr<M3uMessageQueue> m_queue;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    QThread m_thread;
    M3uWorker* m_worker;
    QTimer m_watchdog;
    std::chrono::milliseconds m_watchdogInterval;
    bool m_timedOut = false;
    bool m_shutDown = false;
    std::coroutine_handle<> m_waiter;
};

}  // namespace stellacast
