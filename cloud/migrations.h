#pragma once
// The one schema of the service, as numbered steps. Each back-end runs the steps above its stored
// version, each in its own transaction, so an old database is brought up to date at start.
#include <span>

namespace stellacast::cloud {

struct Migration {
    int version;
    const char* sqlite;
    const char* postgres;
};

std::span<const Migration> migrations();

}  // namespace stellacast::cloud
