#pragma once

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace stellacast {

// The one thread that runs every database statement. Jobs run in the order they were posted,
// one at a time, so a transaction posted as one job makes later statements wait for it.
class DatabaseThread {
public:
    DatabaseThread() {
        m_pool.setMaxThreadCount(1);
        m_pool.setExpiryTimeout(-1);  // the same thread for the whole run
    }
    ~DatabaseThread() { m_pool.waitForDone(); }

    template <typename Fn>
    auto post(Fn&& fn) {
        return QtConcurrent::run(&m_pool, std::forward<Fn>(fn));
    }

private:
    QThreadPool m_pool;
};

}  // namespace stellacast
