#pragma once
// A fixed number of database connections shared by the request threads. A connection that broke
// is discarded by its borrower and opened again by the next one.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace stellacast::cloud {

template <typename Connection>
class ConnectionPool {
public:
    using Factory = std::function<std::unique_ptr<Connection>()>;

    ConnectionPool(int size, Factory factory) : free_(size), factory_(std::move(factory)) {}

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> c)
            : pool_(pool), connection_(std::move(c)) {}
        Lease(Lease&& other) noexcept
            : pool_(other.pool_),
              connection_(std::move(other.connection_)),
              active_(std::exchange(other.active_, false)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (active_) pool_.giveBack(std::move(connection_));
        }
        Connection& operator*() { return *connection_; }
        Connection* operator->() { return connection_.get(); }
        void discard() { connection_.reset(); }
        void replace(std::unique_ptr<Connection> c) { connection_ = std::move(c); }

    private:
        ConnectionPool& pool_;
        std::unique_ptr<Connection> connection_;
        bool active_ = true;
    };

    // Blocks until a connection is free; opens one when the free slot holds none. Throws what
    // the factory throws, leaving the slot free.
    Lease borrow() {
        std::unique_ptr<Connection> c;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return free_ > 0; });
            --free_;
            if (!idle_.empty()) {
                c = std::move(idle_.back());
                idle_.pop_back();
            }
        }
        if (!c) {
            try {
                c = factory_();
            } catch (...) {
                giveBack(nullptr);
                throw;
            }
        }
        return Lease(*this, std::move(c));
    }

    void clear() {
        std::lock_guard lock(mutex_);
        idle_.clear();
    }

private:
    void giveBack(std::unique_ptr<Connection> c) {
        {
            std::lock_guard lock(mutex_);
            if (c) idle_.push_back(std::move(c));
            ++free_;
        }
        ready_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    int free_;
    std::vector<std::unique_ptr<Connection>> idle_;
    Factory factory_;
};

}  // namespace stellacast::cloud
