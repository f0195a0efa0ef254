#pragma once
#include <memory>
#include <string>

namespace stellacast::cloud {

class Store;

// A SQLite file in WAL mode; each request thread borrows one of a few connections.
std::unique_ptr<Store> openSqliteStore(const std::string& path, int connections);

}  // namespace stellacast::cloud
