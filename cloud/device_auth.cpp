/*
 * Registers devices and verifies identifier-and-key pairs. Registration returns a fresh random key
 * while the store keeps only its keyed hash. Check asks the throttles before doing any key work
 * and compares hashes in constant time. On failure it counts one attempt against the address and,
 * when an identifier was given, one against the device.
 */
#include "device_auth.h"

#include "action_error.h"
#include "clock.h"
#include "throttle.h"
#include "vault.h"

namespace stellacast::cloud {
namespace {

constexpr int kFailuresPerDevice = 20;
constexpr int kFailuresPerAddress = 60;

bool isUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}
int hexValue(char c) {
    // Only called on characters isUpperHex has already accepted, so lower-case digits never reach
    // it.
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

}  // namespace

bool DeviceAuth::isDeviceId(const std::string& t) {
    // Example: "02:00:00:00:00:01" passes, with colons at positions 2, 5, 8, 11 and 14, upper-case
    // hex elsewhere, and a first byte 0x02 that has bit 1 set and bit 0 clear; "00:00:00:00:00:01"
    // or any lower-case digit fails.
    if (t.size() != 17) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i % 3 == 2 ? t[i] != ':' : !isUpperHex(t[i])) return false;
    }
    // Locally administered (bit 1) unicast (bit 0 clear) address.
    int first = hexValue(t[0]) * 16 + hexValue(t[1]);
    return (first & 0x02) != 0 && (first & 0x01) == 0;
}

std::string DeviceAuth::registerDevice(const Text& deviceId) const {
    if (!deviceId || !isDeviceId(*deviceId)) {
        throw ActionError(400, "Device identifier must be a locally administered MAC address.");
    }
    std::string key = Vault::randomDeviceKey();
    // A false insert means the identifier is already stored; the freshly made key is then dropped
    // and never returned.
    if (!store_.insertDevice(*deviceId, vault_.keyedHash(key), nowMs())) {
        throw ActionError(409, "Device already registered.");
    }
    return key;
}

void DeviceAuth::check(const Text& deviceId, const Text& deviceKey,
                       const std::string& clientAddress) const {
    const std::string addressScope = "addr:" + clientAddress;
    const std::string deviceScope = "device:" + deviceId.value_or("");
    auto minutes = throttle_.blockedMinutes(addressScope, kFailuresPerAddress);
    // The device limit is asked only when the address is not blocked and never for an empty
    // identifier, so nameless attempts never pile up in a bare "device:" scope.
    if (!minutes && deviceId && !deviceId->empty()) {
        minutes = throttle_.blockedMinutes(deviceScope, kFailuresPerDevice);
    }
    if (minutes) {
        throw ActionError(
            429, "Too many attempts. Try again in " + std::to_string(*minutes) + " minutes.");
    }
    bool ok = false;
    if (deviceId && !deviceId->empty() && deviceKey && !deviceKey->empty()) {
        // The hash is made before the look-up so that unknown devices take as long as known ones.
        std::string offered = vault_.keyedHash(*deviceKey);
        auto stored = store_.deviceKeyHash(*deviceId);
        ok = stored && Vault::equalsConstantTime(*stored, offered);
    }
    if (!ok) {
        throttle_.fail(addressScope);
        if (deviceId && !deviceId->empty()) throttle_.fail(deviceScope);
        throw ActionError(403, "Unknown device or wrong device key.");
    }
}

}  // namespace stellacast::cloud
