#include "data/services/playlist_parser/m3u_parse_session.h"

namespace stellacast {

M3uParseSession::M3uParseSession(M3uSourceKind kind, M3uParseParams params, SourceHttpSettings http,
                                 std::chrono::milliseconds watchdog)
    : m_queue(std::make_shared<M3uMessageQueue>(kQueueCapacity)),
      m_cancelled(std::make_shared<std::atomic_bool>(false)),
      m_worker(new M3uWorker(kind, std::move(params), http, m_queue, m_cancelled)) {
    m_thread.setObjectName(QStringLiteral("m3u-parse"));
    m_worker->moveToThread(&m_thread);
    // The worker and its network objects are destroyed on their own thread as it ends.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &M3uWorker::posted, this, &M3uParseSession::onPosted, Qt::QueuedConnection);
    m_watchdog.setSingleShot(true);
    m_watchdog.setInterval(watchdog);
    m_watchdogInterval = watchdog;
    connect(&m_watchdog, &QTimer::timeout, this, &M3uParseSession::onWatchdog);
}

M3uParseSession::~M3uParseSession() {
    shutdown();
    if (!m_thread.isFinished() && !m_thread.isRunning()) delete m_worker;  // never started
}

void M3uParseSession::start() {
    m_thread.start();
    QMetaObject::invokeMethod(m_worker, &M3uWorker::start, Qt::QueuedConnection);
    m_watchdog.start(m_watchdogInterval);
}

QCoro::Task<M3uParseSession::Event> M3uParseSession::next() {
    for (;;) {
        if (m_timedOut) co_return Event{true, {}};
        bool resume = false;
        if (auto message = m_queue->take(resume)) {
            if (resume && !m_shutDown)
                QMetaObject::invokeMethod(m_worker, &M3uWorker::resume, Qt::QueuedConnection);
            if (!m_shutDown) m_watchdog.start(m_watchdogInterval);
            co_return Event{false, std::move(*message)};
        }
        co_await WakeAwaiter{this};
    }
}

void M3uParseSession::recycle(QList<ChannelItem> batch) {
    if (!m_shutDown) m_queue->recycle(std::move(batch));
}

void M3uParseSession::onPosted() {
    if (m_shutDown) return;
    m_watchdog.start(m_watchdogInterval);
    wakeWaiter();
}

void M3uParseSession::onWatchdog() {
    if (m_shutDown) return;
    // Messages the event loop has not taken yet (it was busy with a batch) are no silence.
    if (m_queue->size() > 0) {
        m_watchdog.start(m_watchdogInterval);
        return;
    }
    // Neither are bytes that arrived after the last message: the limit is on the silence of
    // the source, and a slow source may take long to fill a batch.
    const auto silence = m_queue->sourceSilence();
    if (silence < m_watchdogInterval) {
        m_watchdog.start(m_watchdogInterval - silence);
        return;
    }
    m_timedOut = true;
    shutdown();
    wakeWaiter();
}

void M3uParseSession::wakeWaiter() {
    if (const auto handle = std::exchange(m_waiter, {}))
        QMetaObject::invokeMethod(
            this, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

void M3uParseSession::shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    m_watchdog.stop();
    m_cancelled->store(true);
    m_queue->cancel();  // a worker waiting for room goes on, sees the cancel and ends
    disconnect(m_worker, nullptr, this, nullptr);
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait();
    }
}

}  // namespace stellacast
