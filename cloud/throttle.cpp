/*
 * Answers whether a scope is blocked from the store's attempt records, and records failures with a
 * purge horizon one window back.
 */
#include "throttle.h"

#include <algorithm>

#include "clock.h"
#include "store.h"

namespace stellacast::cloud {

std::optional<int> Throttle::blockedMinutes(const std::string& scope, int limit) const {
    std::int64_t now = nowMs();
    auto since = store_.blockedSince(scope, limit, now - windowMs_);
    if (!since) return std::nullopt;
    std::int64_t remaining = *since + windowMs_ - now;
    // With a 900000 ms window and the limit-th latest attempt 30000 ms ago, remaining is 870000,
    // and (870000+59999)/60000 gives 15 minutes.
    return static_cast<int>(std::max<std::int64_t>(1, (remaining + 59'999) / 60'000));
}

void Throttle::fail(const std::string& scope) const {
    std::int64_t now = nowMs();
    store_.recordAttempt(scope, now, now - windowMs_);
}

}  // namespace stellacast::cloud
