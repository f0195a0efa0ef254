/*
 * Reads an action's body once with a per-thread simdjson parser, checks each known text member and
 * playlist_id for their JSON type, and keeps copies, so a wrong type throws ActionError 400 during
 * construction. Text members land in slots indexed like kTextKeys, and text() maps a key back
 * through the same array; playlistId() throws 400 only when the id is asked for and was not sent.
 */
#include "api_request.h"

#include <simdjson.h>

#include <array>

#include "action_error.h"

namespace stellacast::cloud {
namespace {

constexpr const char* kBadId = "Playlist id must be a whole number.";
constexpr std::array<const char*, 11> kTextKeys = {"device_id", "device_key",  "name",      "type",
                                                   "url",       "host",        "user",      "pass",
                                                   "pin",       "current_pin", "portal_url"};

// Every character must be a digit or it is a 400; more than 18 digits answers -1 because 19 digits
// can pass the int64 range. For example "0042" gives 42 and "4a" a 400.
std::int64_t idFromDigits(std::string_view digits) {
    if (digits.empty()) throw ActionError(400, kBadId);
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') throw ActionError(400, kBadId);
    }
    if (digits.size() > 18) return -1;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

ApiRequest::ApiRequest(std::string_view body) {
    // One parser per thread is reused across requests; true asks simdjson to copy the body into a
    // padded buffer, since the view may lack padding.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(body.data(), body.size(), true).get(root) != simdjson::SUCCESS ||
        !root.is_object()) {
        throw ActionError(400, "The request body must be a JSON object.");
    }
    simdjson::dom::object object = root.get_object().value_unsafe();
    for (size_t i = 0; i < kTextKeys.size(); ++i) {
        simdjson::dom::element value;
        if (object.at_key(kTextKeys[i]).get(value) != simdjson::SUCCESS) continue;
        std::string_view text;
        if (value.get_string().get(text) != simdjson::SUCCESS) {
            throw ActionError(400,
                              std::string("The member \"") + kTextKeys[i] + "\" must be text.");
        }
        // Copied out because the view points into parser memory that the next parse on this thread
        // reuses.
        texts_[i] = std::string(text);
    }
    simdjson::dom::element id;
    if (object.at_key("playlist_id").get(id) == simdjson::SUCCESS) {
        std::string_view digits;
        if (id.is_int64()) {
            playlistId_ = id.get_int64().value_unsafe();
        } else if (id.is_uint64()) {
            playlistId_ = -1;
        } else if (id.get_string().get(digits) == simdjson::SUCCESS) {
            playlistId_ = idFromDigits(digits);
        } else {
            throw ActionError(400, kBadId);
        }
    }
}

// Unknown keys answer nothing, as do members that were not sent.
Text ApiRequest::text(std::string_view key) const {
    for (size_t i = 0; i < kTextKeys.size(); ++i) {
        if (key == kTextKeys[i]) return texts_[i];
    }
    return std::nullopt;
}

std::int64_t ApiRequest::playlistId() const {
    if (!playlistId_) throw ActionError(400, "Playlist id is missing.");
    return *playlistId_;
}

}  // namespace stellacast::cloud
