#pragma once
// The actions of POST /api.php: one JSON object in, one JSON object and a status out.
#include <string>
#include <string_view>

namespace stellacast::cloud {

class DeviceAuth;
class PlaylistBook;

struct ApiAnswer {
    int status = 200;
    std::string json;
};

class CloudApi {
public:
    CloudApi(const DeviceAuth& auth, const PlaylistBook& book) : auth_(auth), book_(book) {}

    ApiAnswer handle(std::string_view action, std::string_view body,
                     const std::string& clientAddress) const;

private:
    std::string run(std::string_view action, std::string_view body,
                    const std::string& clientAddress) const;

    const DeviceAuth& auth_;
    const PlaylistBook& book_;
};

}  // namespace stellacast::cloud
