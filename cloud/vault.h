#pragma once
// The service's secrets: the 32-byte service key, and everything derived from it (device-key
// hashes, sealed addresses and passwords), plus the random tokens the service hands out.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace stellacast::cloud {

class Vault {
public:
    // Loads the key from STELLACAST_CLOUD_KEY (64 hex digits) or from "service.key" in the data
    // folder, creating that file with mode 0600 on first start. Throws std::runtime_error.
    static Vault open(const std::filesystem::path& dataDir);
    explicit Vault(const std::array<unsigned char, 32>& key);

    // Keyed BLAKE2b of a device key or session id, as hex; stored instead of the secret.
    std::string keyedHash(std::string_view secret) const;
    // Sealed form of a text at rest (base64 of nonce + secretbox), and back. open() answers
    // nothing when the text was not sealed under this key.
    std::string seal(std::string_view plain) const;
    std::optional<std::string> unseal(std::string_view sealed) const;

    static std::string randomDeviceKey();
    static std::string randomToken();  // 256 bits as 64 hex digits
    static bool equalsConstantTime(std::string_view a, std::string_view b);

private:
    std::array<unsigned char, 32> key_;
};

}  // namespace stellacast::cloud
