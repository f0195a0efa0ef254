#pragma once
// The HTML of the account page. Every text that came from a user passes html() on its way out.
#include <optional>
#include <string>
#include <vector>

namespace stellacast::cloud {

struct Playlist;

struct Notice {
    std::string text;
    bool isError = false;
};

std::string signInView(const std::optional<Notice>& notice);
std::string dashboardView(const std::string& deviceId, const std::string& csrf,
                          const std::vector<Playlist>& playlists,
                          const std::optional<Notice>& notice, const Playlist* editing);
std::string messageView(const std::string& message);
const char* styleSheet();

}  // namespace stellacast::cloud
