#pragma once
// The JSON body of an action, read with simdjson. Every member the actions know is checked for
// its JSON type up front, so a wrong type is a 400 before anything else happens.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "store.h"

namespace stellacast::cloud {

class ApiRequest {
public:
    // Throws ActionError 400 unless the body is a JSON object with members of the right types.
    explicit ApiRequest(std::string_view body);

    Text text(std::string_view key) const;  // nothing when not sent
    // The playlist id, a JSON integer or decimal text; 400 when missing. Ids too large to exist
    // answer -1, which no playlist has.
    std::int64_t playlistId() const;

private:
    std::array<Text, 11> texts_;
    std::optional<std::int64_t> playlistId_;
};

}  // namespace stellacast::cloud
