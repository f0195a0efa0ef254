#pragma once
// The playlists of one device and their PINs: validation, sealing at rest, ownership and the
// wrong-PIN throttle. Both the actions and the web page go through here.
#include <cstdint>
#include <string>
#include <vector>

#include "store.h"

namespace stellacast::cloud {

class PinWorker;
class Throttle;
class Vault;

struct Playlist {
    std::int64_t id = 0;
    PlaylistTexts fields;
    bool hasPin = false;
};

class PlaylistBook {
public:
    PlaylistBook(Store& store, const Vault& vault, const Throttle& throttle, PinWorker& pins)
        : store_(store), vault_(vault), throttle_(throttle), pins_(pins) {}

    std::vector<Playlist> list(const std::string& deviceId) const;
    Playlist get(const std::string& deviceId, std::int64_t id) const;  // 404 when not its own
    std::int64_t add(const std::string& deviceId, PlaylistTexts input) const;
    void update(const std::string& deviceId, std::int64_t id, PlaylistTexts input) const;
    void remove(const std::string& deviceId, std::int64_t id) const;

    void setPin(const std::string& deviceId, std::int64_t id, const Text& pin,
                const Text& currentPin) const;
    bool verifyPin(const std::string& deviceId, std::int64_t id, const Text& pin) const;
    void removePin(const std::string& deviceId, std::int64_t id, const Text& pin) const;
    // For changes from the web page to a protected playlist: 403 "Incorrect PIN." when wrong.
    void requirePin(const std::string& deviceId, std::int64_t id, const Text& pin) const;

private:
    static void validate(PlaylistTexts& input);
    PlaylistTexts seal(const PlaylistTexts& input) const;
    Text unseal(const Text& sealed) const;
    Playlist opened(const StoredPlaylist& stored) const;
    // The stored PIN hash after the ownership (404) and wrong-PIN (429) checks.
    Text pinHashChecked(const std::string& deviceId, std::int64_t id) const;
    // Checks a PIN against a hash; a wrong one counts towards the throttle.
    bool pinMatches(std::int64_t id, const std::string& hash, const Text& pin) const;

    Store& store_;
    const Vault& vault_;
    const Throttle& throttle_;
    PinWorker& pins_;
};

}  // namespace stellacast::cloud
