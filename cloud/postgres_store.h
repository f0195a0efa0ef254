#pragma once
#include <memory>
#include <string>

namespace stellacast::cloud {

class Store;

// A PostgreSQL database through libpq, shareable by several service instances: counters and
// sessions live in its tables, and migrations run under an advisory lock.
std::unique_ptr<Store> openPostgresStore(const std::string& url, int connections);

}  // namespace stellacast::cloud
