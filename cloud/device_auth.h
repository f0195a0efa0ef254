#pragma once
// Registration and the check of a device's identifier and key, shared by the actions and the
// sign-in of the web page (same throttles, same messages).
#include <string>

#include "store.h"

namespace stellacast::cloud {

class Throttle;
class Vault;

class DeviceAuth {
public:
    DeviceAuth(Store& store, const Vault& vault, const Throttle& throttle)
        : store_(store), vault_(vault), throttle_(throttle) {}

    // Answers the new key; ActionError 400 for a malformed identifier, 409 when it is taken.
    std::string registerDevice(const Text& deviceId) const;
    // Throws ActionError 403 or 429 unless the pair is right and no throttle holds.
    void check(const Text& deviceId, const Text& deviceKey, const std::string& clientAddress) const;

    static bool isDeviceId(const std::string& text);

private:
    Store& store_;
    const Vault& vault_;
    const Throttle& throttle_;
};

}  // namespace stellacast::cloud
