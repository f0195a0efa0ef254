#pragma once
// Failed attempts counted in the database, so that every instance sharing it sees them.
#include <cstdint>
#include <optional>
#include <string>

namespace stellacast::cloud {

class Store;

class Throttle {
public:
    Throttle(Store& store, std::int64_t windowMs) : store_(store), windowMs_(windowMs) {}

    // Whole minutes (at least 1) until fewer than limit failures lie inside the window, or
    // nothing when the scope is not blocked.
    std::optional<int> blockedMinutes(const std::string& scope, int limit) const;
    void fail(const std::string& scope) const;

private:
    Store& store_;
    std::int64_t windowMs_;
};

}  // namespace stellacast::cloud
