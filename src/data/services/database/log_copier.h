#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace stellacast {

// Copies the write-ahead log into the database file from a connection of its own, on a thread
// of its own, while a bulk load keeps writing. The load's connection does not copy the log
// itself meanwhile (its automatic checkpoints are off), so without this the whole log, as big
// as the rows written, would be copied and synced in one go at the load's end.
//
// Each pass is SQLite's passive checkpoint: it copies what earlier commits wrote and never
// waits for, nor holds up, the writer or any reader. Once a pass has copied everything, the
// writer's next commit starts the log over from its beginning, so the log stays small.
class LogCopier {
public:
    // Starts copying `path`'s log every `intervalMs` milliseconds. A copier that cannot open
    // the file does nothing: the load's end copies the whole log, as without one.
    LogCopier(const QString& path, int intervalMs);
    // Copies what is in the log now without waiting between passes, then stops by itself: the
    // writer copies the log again from here on.
    void finish();
    // Stops after the pass under way, if any.
    ~LogCopier();

    LogCopier(const LogCopier&) = delete;
    LogCopier& operator=(const LogCopier&) = delete;

private:
    void copyUntilStopped(const QByteArray& path, int intervalMs);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_finishing = false;
    std::thread m_thread;
};

}  // namespace stellacast
