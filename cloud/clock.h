/*
 * Current wall-clock time as whole milliseconds since the Unix epoch.
 */
#pragma once
#include <chrono>
#include <cstdint>

namespace stellacast::cloud {

inline std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace stellacast::cloud
