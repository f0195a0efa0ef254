/*
 * Carries out playlist and PIN requests for one device on top of the Store. Inputs are checked by
 * validate and sealed by the Vault before they reach the store, and stored rows are unsealed on
 * the way out. Every store call takes the device id, so another device's playlist looks absent and
 * gives 404. PIN operations first fetch the hash through pinHashChecked, which refuses while the
 * throttle blocks that playlist. They then compare the given PIN on the PinWorker and record each
 * failure with the throttle.
 */
#include "playlist_book.h"

#include <algorithm>

#include "action_error.h"
#include "json_text.h"
#include "pin_worker.h"
#include "throttle.h"
#include "vault.h"

namespace stellacast::cloud {
namespace {

constexpr int kMaxPlaylists = 200;
constexpr int kWrongPinsPerPlaylist = 5;
constexpr size_t kMaxName = 200;
constexpr size_t kMaxAddress = 2048;
constexpr size_t kMaxCredential = 256;

// Length is counted in code points, so a 200-character name may take more than 200 bytes. An
// absent text is never too long.
bool longerThan(const Text& t, size_t max) {
    return t && codePointCount(*t) > max;
}

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

bool isWebAddress(const Text& t) {
    if (!t || t->empty()) return true;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (startsWithNoCase(*t, scheme) && t->size() > scheme.size()) return true;
    }
    return false;
}

// Accepts four to eight ASCII digits: "0042" passes, while "42" and "12a4" do not.
bool isPin(const Text& pin) {
    return pin && pin->size() >= 4 && pin->size() <= 8 &&
           std::all_of(pin->begin(), pin->end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives the throttle key for one playlist, e.g. "pin:17" for id 17; it is keyed by the id alone.
std::string pinScope(std::int64_t id) {
    return "pin:" + std::to_string(id);
}

}  // namespace

void PlaylistBook::validate(PlaylistTexts& in) {
    if (longerThan(in.name, kMaxName)) {
        throw ActionError(400, "Name must be at most 200 characters.");
    }
    // An empty name becomes "Playlist", while an absent one stays absent.
    if (in.name && in.name->empty()) in.name = "Playlist";
    if (in.type && *in.type != "m3u" && *in.type != "xtream" && *in.type != "portal") {
        throw ActionError(400, "Type must be m3u, xtream or portal.");
    }
    for (const Text* address : {&in.url, &in.host, &in.portalUrl}) {
        if (longerThan(*address, kMaxAddress)) {
            throw ActionError(400, "Addresses must be at most 2,048 characters.");
        }
        if (!isWebAddress(*address)) {
            throw ActionError(400, "Addresses must start with http:// or https://.");
        }
    }
    if (longerThan(in.user, kMaxCredential) || longerThan(in.pass, kMaxCredential)) {
        throw ActionError(400, "Username and password must be at most 256 characters.");
    }
}

// Addresses and the password are sealed; the name, the type and the user name are stored as given.
PlaylistTexts PlaylistBook::seal(const PlaylistTexts& in) const {
    auto sealed = [this](const Text& t) -> Text {
        if (!t) return std::nullopt;
        return vault_.seal(*t);
    };
    return {in.name, in.type,         sealed(in.url),      sealed(in.host),
            in.user, sealed(in.pass), sealed(in.portalUrl)};
}

Text PlaylistBook::unseal(const Text& sealed) const {
    if (!sealed) return std::nullopt;
    auto plain = vault_.unseal(*sealed);
    // Reported as a StoreError rather than a request error, because the row exists but cannot be
    // read with the current key.
    if (!plain) throw StoreError("a stored address cannot be opened with this service key");
    return plain;
}

Playlist PlaylistBook::opened(const StoredPlaylist& p) const {
    const PlaylistTexts& c = p.columns;
    return {p.id,
            {c.name, c.type, unseal(c.url), unseal(c.host), c.user, unseal(c.pass),
             unseal(c.portalUrl)},
            p.hasPin};
}

std::vector<Playlist> PlaylistBook::list(const std::string& deviceId) const {
    std::vector<Playlist> result;
    for (const StoredPlaylist& p : store_.playlists(deviceId)) result.push_back(opened(p));
    return result;
}

Playlist PlaylistBook::get(const std::string& deviceId, std::int64_t id) const {
    auto p = store_.playlist(deviceId, id);
    if (!p) throw ActionError(404, "Playlist not found.");
    return opened(*p);
}

std::int64_t PlaylistBook::add(const std::string& deviceId, PlaylistTexts input) const {
    validate(input);
    // The store returns nothing once the device already has 200 playlists.
    auto id = store_.addPlaylist(deviceId, seal(input), kMaxPlaylists);
    if (!id) throw ActionError(400, "Playlist limit reached.");
    return *id;
}

void PlaylistBook::update(const std::string& deviceId, std::int64_t id, PlaylistTexts input) const {
    validate(input);
    if (!store_.updatePlaylist(deviceId, id, seal(input))) {
        throw ActionError(404, "Playlist not found.");
    }
}

void PlaylistBook::remove(const std::string& deviceId, std::int64_t id) const {
    if (!store_.deletePlaylist(deviceId, id)) throw ActionError(404, "Playlist not found.");
}

// An empty outer result means this device has no such playlist; an empty inner one means the
// playlist has no PIN. The throttle is checked before any PIN is compared, so a blocked playlist
// costs no Argon2id.
Text PlaylistBook::pinHashChecked(const std::string& deviceId, std::int64_t id) const {
    auto hash = store_.pinHash(deviceId, id);
    if (!hash) throw ActionError(404, "Playlist not found.");
    if (auto minutes = throttle_.blockedMinutes(pinScope(id), kWrongPinsPerPlaylist)) {
        throw ActionError(
            429, "Too many wrong PINs. Try again in " + std::to_string(*minutes) + " minutes.");
    }
    return *hash;
}

bool PlaylistBook::pinMatches(std::int64_t id, const std::string& hash, const Text& pin) const {
    // A malformed PIN can never match; it still counts, without spending Argon2id on it.
    bool ok = isPin(pin) && pins_.verify(hash, *pin);
    if (!ok) throttle_.fail(pinScope(id));
    return ok;
}

void PlaylistBook::setPin(const std::string& deviceId, std::int64_t id, const Text& pin,
                          const Text& currentPin) const {
    // Checks run in this order: ownership and throttle, then the new PIN's format, then the
    // current PIN. A playlist without a PIN takes its first PIN with no current one.
    Text hash = pinHashChecked(deviceId, id);
    if (!isPin(pin)) throw ActionError(400, "PIN must be 4 to 8 digits");
    if (hash && !pinMatches(id, *hash, currentPin)) {
        throw ActionError(403, "Current PIN is incorrect.");
    }
    // False here means the playlist was removed after its hash was read.
    if (!store_.setPinHash(deviceId, id, pins_.hash(*pin))) {
        throw ActionError(404, "Playlist not found.");
    }
}

bool PlaylistBook::verifyPin(const std::string& deviceId, std::int64_t id, const Text& pin) const {
    Text hash = pinHashChecked(deviceId, id);
    // A playlist without a PIN accepts any input, including a malformed or absent one.
    return !hash || pinMatches(id, *hash, pin);
}

void PlaylistBook::removePin(const std::string& deviceId, std::int64_t id, const Text& pin) const {
    requirePin(deviceId, id, pin);
    if (!store_.setPinHash(deviceId, id, std::nullopt)) {
        throw ActionError(404, "Playlist not found.");
    }
}

void PlaylistBook::requirePin(const std::string& deviceId, std::int64_t id, const Text& pin) const {
    Text hash = pinHashChecked(deviceId, id);
    if (hash && !pinMatches(id, *hash, pin)) throw ActionError(403, "Incorrect PIN.");
}

}  // namespace stellacast::cloud
