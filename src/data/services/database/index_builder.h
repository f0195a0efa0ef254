#pragma once

#include <QString>
#include <mutex>
#include <thread>

struct sqlite3;

namespace stellacast {

// Builds the indexes a bulk load dropped, then refreshes SQLite's statistics, from a connection
// and thread of its own once the load's rows are all written. The load is over as soon as they
// are: the entries can be read (and written) meanwhile, only group and page reads are slower
// until their index is there (the default page orders are built first). Each index is its own
// short transaction, so a write from the store's connection waits for one index at most.
class IndexBuilder {
public:
    // Starts building on `path`.
    explicit IndexBuilder(const QString& path);
    // Waits for the build to end: a store closed after a load has every index.
    ~IndexBuilder();

    // Stops the build where it is, its current index rolled back. What is missing is built by
    // the next load's end or the next open.
    void cancel();

    IndexBuilder(const IndexBuilder&) = delete;
    IndexBuilder& operator=(const IndexBuilder&) = delete;

private:
    void build(const QString& path);
    // Hands the connection to cancel(), or takes it back (nullptr); false once cancelled.
    bool share(sqlite3* db);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;  // while building, so that cancel() can interrupt it
    bool m_cancelled = false;
    std::thread m_thread;
};

}  // namespace stellacast
