#include "data/services/database/log_copier.h"

#include <sqlite3.h>

#include <chrono>

namespace stellacast {

LogCopier::LogCopier(const QString& path, int intervalMs)
    : m_thread([this, file = path.toUtf8(), intervalMs] { copyUntilStopped(file, intervalMs); }) {}

void LogCopier::finish() {
    {
        std::lock_guard lock(m_mutex);
        m_finishing = true;
    }
    m_wake.notify_all();
}

LogCopier::~LogCopier() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void LogCopier::copyUntilStopped(const QByteArray& path, int intervalMs) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    // As the load's connection: the copy is synced, the commits are not.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_finishing)
            m_wake.wait_for(lock, std::chrono::milliseconds(intervalMs),
                            [this] { return m_stopping || m_finishing; });
        if (m_stopping) break;
        const bool finishing = m_finishing;
        lock.unlock();
        // SQLITE_BUSY only means another copy is under way; the next pass tries again.
        int logFrames = 0;
        int copiedFrames = 0;
        const bool caughtUp = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                                        &logFrames, &copiedFrames) == SQLITE_OK &&
                              logFrames == copiedFrames;
        lock.lock();
        if (finishing && caughtUp) break;
        if (finishing)
            m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stopping; });
    }
    lock.unlock();
    // Closing must not copy the log: the load's connection is still writing it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

}  // namespace stellacast
