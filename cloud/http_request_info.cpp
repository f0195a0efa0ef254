/*
 * Derives the client address and the https flag, believing forwarded headers only when the caller
 * says a trusted proxy sits in front.
 */
#include "http_request_info.h"

#include <httplib.h>

namespace stellacast::cloud {
namespace {

std::string trimmed(std::string_view s) {
    size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    size_t end = s.find_last_not_of(" \t");
    return std::string(s.substr(begin, end - begin + 1));
}

// The last comma-separated item of the last header of that name: the one the proxy added.
std::string lastListItem(const httplib::Request& req, const char* header) {
    size_t count = req.get_header_value_count(header);
    if (count == 0) return {};
    std::string value = req.get_header_value(header, count - 1);
    size_t comma = value.rfind(',');
    return trimmed(comma == std::string::npos ? value : std::string_view(value).substr(comma + 1));
}

}  // namespace

std::string clientAddress(const httplib::Request& req, bool trustProxy) {
    if (trustProxy) {
        std::string forwarded = lastListItem(req, "X-Forwarded-For");
        if (!forwarded.empty()) return forwarded;
    }
    return req.remote_addr;
}

bool cameOverHttps(const httplib::Request& req, bool trustProxy) {
    if (!trustProxy) return false;
    std::string proto = lastListItem(req, "X-Forwarded-Proto");
    // Only these two spellings count, so "Https" is treated as plain http.
    return proto == "https" || proto == "HTTPS";
}

}  // namespace stellacast::cloud
