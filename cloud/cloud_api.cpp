/*
 * Answers one named action with a JSON body: handle wraps run and turns an ActionError into its
 * own status and message, and any other exception into a logged 500 with a fixed sentence. run
 * refuses names outside kActions before reading the body, registers devices without
 * authentication, and for every other action checks the device's id, key and client address before
 * any PlaylistBook call. The playlist id is read only after that, for the actions that act on one
 * playlist.
 */
#include "cloud_api.h"

#include <algorithm>
#include <cstdio>

#include "action_error.h"
#include "api_request.h"
#include "device_auth.h"
#include "json_text.h"
#include "playlist_book.h"

namespace stellacast::cloud {
namespace {

constexpr std::string_view kActions[] = {
    "register_device", "get_playlists",    "add_playlist",        "update_playlist",
    "delete_playlist", "set_playlist_pin", "verify_playlist_pin", "remove_playlist_pin"};

// Fields are filled in PlaylistTexts order; members not sent stay empty.
PlaylistTexts playlistInput(const ApiRequest& r) {
    return {r.text("name"), r.text("type"), r.text("url"),       r.text("host"),
            r.text("user"), r.text("pass"), r.text("portal_url")};
}

// Builds the list by hand, renaming some members: url is sent as m3u_url, host, user and pass as
// xtream_host, xtream_user and xtream_pass. For example a playlist 7 without a pin ends with
// "has_pin": false}, and no playlists give {"playlists": []}.
std::string playlistsJson(const std::vector<Playlist>& playlists) {
    std::string out = "{\"playlists\": [";
    bool first = true;
    for (const Playlist& p : playlists) {
        if (!first) out += ", ";
        first = false;
        const PlaylistTexts& f = p.fields;
        out += "{\"id\": " + std::to_string(p.id);
        for (auto [member, value] : {std::pair{"name", &f.name},
                                     {"type", &f.type},
                                     {"m3u_url", &f.url},
                                     {"xtream_host", &f.host},
                                     {"xtream_user", &f.user},
                                     {"xtream_pass", &f.pass},
                                     {"portal_url", &f.portalUrl}}) {
            out += ", \"";
            out += member;
            out += "\": ";
            appendJsonText(out, *value);
        }
        out += p.hasPin ? ", \"has_pin\": true}" : ", \"has_pin\": false}";
    }
    out += "]}";
    return out;
}

constexpr const char* kOk = "{\"ok\": true}";

}  // namespace

ApiAnswer CloudApi::handle(std::string_view action, std::string_view body,
                           const std::string& clientAddress) const {
    try {
        return {200, run(action, body, clientAddress)};
    } catch (const ActionError& e) {
        return {e.status(), jsonError(e.what())};
    } catch (const std::exception& e) {
        // Database trouble and the like: the reason goes to the log, never to the client.
        std::fprintf(stderr, "stellacast-cloud: %s failed: %s\n", std::string(action).c_str(),
                     e.what());
        return {500, jsonError("The service is having trouble. Try again later.")};
    }
}

std::string CloudApi::run(std::string_view action, std::string_view body,
                          const std::string& clientAddress) const {
    // The name is checked before the body is parsed, so an unknown action answers "Unknown
    // action." even with a broken body.
    if (std::find(std::begin(kActions), std::end(kActions), action) == std::end(kActions)) {
        throw ActionError(400, "Unknown action.");
    }
    ApiRequest r(body);
    if (action == "register_device") {
        std::string key = auth_.registerDevice(r.text("device_id"));
        std::string out = "{\"device_id\": ";
        appendJsonString(out, *r.text("device_id"));
        out += ", \"device_key\": ";
        appendJsonString(out, key);
        return out + "}";
    }
    // Every action past registration is authenticated here, before its device id is used to reach
    // the book.
    auth_.check(r.text("device_id"), r.text("device_key"), clientAddress);
    const std::string device = *r.text("device_id");
    if (action == "get_playlists") return playlistsJson(book_.list(device));
    if (action == "add_playlist") {
        return "{\"playlist_id\": " + std::to_string(book_.add(device, playlistInput(r))) + "}";
    }
    // Read only here, so get_playlists and add_playlist need no playlist_id while the other five
    // get a 400 without one.
    const std::int64_t id = r.playlistId();
    if (action == "update_playlist") {
        book_.update(device, id, playlistInput(r));
    } else if (action == "delete_playlist") {
        book_.remove(device, id);
    } else if (action == "set_playlist_pin") {
        book_.setPin(device, id, r.text("pin"), r.text("current_pin"));
    } else if (action == "verify_playlist_pin") {
        return book_.verifyPin(device, id, r.text("pin")) ? "{\"unlocked\": true}"
                                                          : "{\"unlocked\": false}";
    } else {
        book_.removePin(device, id, r.text("pin"));
    }
    // Update, delete, set pin and remove pin all answer {"ok": true}.
    return kOk;
}

}  // namespace stellacast::cloud
