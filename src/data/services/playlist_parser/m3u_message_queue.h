#pragma once

#include <QList>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "data/models/channel.h"

namespace stellacast {

// What a parse worker tells the event loop.
struct M3uMessage {
    enum class Kind { batch, done, error };
    Kind kind = Kind::batch;
    QList<ChannelItem> items;  // batch: at most 500 entries or 200 series rows
    QString error;             // error: the failure's text

    static M3uMessage batch(QList<ChannelItem> items) {
        return {Kind::batch, std::move(items), {}};
    }
    static M3uMessage done() { return {Kind::done, {}, {}}; }
    static M3uMessage failure(QString text) { return {Kind::error, {}, std::move(text)}; }
};

// The bounded hand-over between one parse worker and the event loop. The worker pushes and,
// when the queue is full, stops producing until the event loop has drained it to half and asks
// it to resume (not after every message: each resume wakes the worker thread). So a slow
// consumer bounds the records in flight instead of piling them up.
// Waking a thread is costly too, so the worker wakes the event loop only when it waits for
// messages and a few have gathered, or when the worker itself has nothing more to give for now.
class M3uMessageQueue {
public:
    explicit M3uMessageQueue(qsizetype capacity) : m_capacity(capacity) {}

    // Worker side. Hands back the batches the event loop has finished with, for the worker to
    // free: memory freed on the thread that allocated it never waits for that thread's heap lock.
    std::vector<QList<ChannelItem>> push(M3uMessage message) {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(std::move(message));
        return std::exchange(m_spent, {});
    }
    // Event loop side: a batch it has finished with.
    void recycle(QList<ChannelItem> batch) {
        std::lock_guard lock(m_mutex);
        m_spent.push_back(std::move(batch));
    }
    // Worker side: true when the event loop waits and at least `minimum` messages are queued;
    // the caller must then wake it (exactly once: the wait is cleared here).
    bool claimWake(qsizetype minimum) {
        std::lock_guard lock(m_mutex);
        if (!m_consumerWaiting || qsizetype(m_messages.size()) < std::max<qsizetype>(minimum, 1))
            return false;
        m_consumerWaiting = false;
        return true;
    }
    // Worker side: true when the worker must wait; the consumer will then ask it to resume.
    bool pauseIfFull() {
        std::lock_guard lock(m_mutex);
        if (qsizetype(m_messages.size()) < m_capacity) return false;
        m_producerWaiting = true;
        return true;
    }

    // Worker side: blocks while the queue is full. False when the queue was cancelled.
    bool waitForRoom() {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock,
                    [this] { return m_cancelled || qsizetype(m_messages.size()) < m_capacity; });
        return !m_cancelled;
    }
    // Ends every wait for room, now and later (the parse is over).
    void cancel() {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_room.notify_all();
    }

    // Event loop side. An empty queue marks the event loop as waiting for a wake. resumeProducer
    // is set when the worker waits for room and half is free.
    std::optional<M3uMessage> take(bool& resumeProducer) {
        std::lock_guard lock(m_mutex);
        resumeProducer = false;
        if (m_messages.empty()) {
            m_consumerWaiting = true;
            return std::nullopt;
        }
        M3uMessage message = std::move(m_messages.front());
        m_messages.pop_front();
        m_room.notify_one();
        if (m_producerWaiting && qsizetype(m_messages.size()) <= m_capacity / 2) {
            m_producerWaiting = false;
            resumeProducer = true;
        }
        return message;
    }

    // Worker side: bytes arrived from the source just now.
    void noteSourceAlive() { m_sourceAliveAt.store(nowMs(), std::memory_order_relaxed); }
    // Event loop side: how long the source has sent nothing (since the queue was made, when
    // it never sent anything).
    std::chrono::milliseconds sourceSilence() const {
        return std::chrono::milliseconds(nowMs() - m_sourceAliveAt.load(std::memory_order_relaxed));
    }

    qsizetype size() const {
        std::lock_guard lock(m_mutex);
        return qsizetype(m_messages.size());
    }
    qsizetype capacity() const { return m_capacity; }

private:
    static qint64 nowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    std::atomic<qint64> m_sourceAliveAt{nowMs()};
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<M3uMessage> m_messages;
    std::vector<QList<ChannelItem>> m_spent;
    const qsizetype m_capacity;
    bool m_producerWaiting = false;
    bool m_consumerWaiting = false;
    bool m_cancelled = false;
};

}  // namespace stellacast
