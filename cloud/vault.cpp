/*
 * Holds the 32-byte service key and performs every libsodium operation that uses it: keyed
 * hashing, and sealing and unsealing texts with secretbox. It also makes random device keys and
 * tokens that need no key. open must run first, because it starts libsodium and then loads the key
 * from the environment or from a key file.
 */
#include "vault.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace stellacast::cloud {
namespace {

std::array<unsigned char, 32> keyFromHex(std::string_view hex) {
    std::array<unsigned char, 32> key{};
    size_t length = 0;
    // sodium_hex2bin stops at the first character that is not a hex digit, so the decoded length
    // is checked as well as the input length.
    if (hex.size() != 64 ||
        sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, nullptr) !=
            0 ||
        length != key.size()) {
        throw std::runtime_error("STELLACAST_CLOUD_KEY must be 64 hex digits");
    }
    return key;
}

std::array<unsigned char, 32> keyFromFile(const std::filesystem::path& file) {
    std::array<unsigned char, 32> key{};
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // First start: create the file exclusively so that two instances never race to two keys.
        randombytes_buf(key.data(), key.size());
        // O_EXCL makes creation fail with EEXIST when another process made the file first. In that
        // case the existing file is opened and read instead of being overwritten.
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                      ::fsync(fd) == 0;
            ::close(fd);
            if (!ok) throw std::runtime_error("cannot write the service key file " + file.string());
            return key;
        }
        if (errno != EEXIST) {
            throw std::runtime_error("cannot create the service key file " + file.string());
        }
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) throw std::runtime_error("cannot read the service key file " + file.string());
    struct stat st {};
    // The size must be exactly 32, so a short, long or empty file is refused before it is read.
    bool ok = ::fstat(fd, &st) == 0 && st.st_size == 32 &&
              ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::close(fd);
    if (!ok) throw std::runtime_error("the service key file must hold exactly 32 bytes");
    // 077 covers the group and other permission bits. Any of them being set rejects the key, even
    // though it was already read.
    if ((st.st_mode & 077) != 0) {
        throw std::runtime_error("the service key file must not be readable by others (mode 0600)");
    }
    return key;
}

}  // namespace

Vault Vault::open(const std::filesystem::path& dataDir) {
    // sodium_init must succeed before any random or crypto call. A non-empty STELLACAST_CLOUD_KEY
    // is used in preference to the key file.
    if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
    if (const char* hex = std::getenv("STELLACAST_CLOUD_KEY"); hex && *hex) {
        return Vault(keyFromHex(hex));
    }
    return Vault(keyFromFile(dataDir / "service.key"));
}

Vault::Vault(const std::array<unsigned char, 32>& key) : key_(key) {}

// The same secret always gives the same 64 hex digits under one key, so the result can serve as a
// lookup key in the store.
std::string Vault::keyedHash(std::string_view secret) const {
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), key_.data(), key_.size());
    char hex[sizeof out * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

std::string Vault::seal(std::string_view plain) const {
    // The layout is nonce, then MAC, then ciphertext. An empty text gives 24+16 = 40 bytes, which
    // encode to 56 base64 characters.
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES +
                                   plain.size());
    // A fresh random nonce per call means that sealing the same text twice gives different
    // strings.
    randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                          box.data(), key_.data());
    std::string b64(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(b64.data(), b64.size(), box.data(), box.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // sodium_base64_ENCODED_LEN counts the terminating NUL, so the string is trimmed to its real
    // length.
    b64.resize(std::strlen(b64.c_str()));
    return b64;
}

std::optional<std::string> Vault::unseal(std::string_view sealed) const {
    // Decoded base64 is always shorter than its text, so a buffer of the text's size is enough.
    std::vector<unsigned char> box(sealed.size());
    size_t length = 0;
    if (sodium_base642bin(box.data(), box.size(), sealed.data(), sealed.size(), nullptr, &length,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        return std::nullopt;
    }
    std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // Authentication fails both for a wrong key and for any changed byte, and either failure gives
    // nothing.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   box.data() + crypto_secretbox_NONCEBYTES,
                                   length - crypto_secretbox_NONCEBYTES, box.data(),
                                   key_.data()) != 0) {
        return std::nullopt;
    }
    return plain;
}

std::string Vault::randomDeviceKey() {
    static constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    std::string key(8, '0');
    // randombytes_uniform(32) picks each of the 32 symbols with equal chance, so 8 characters give
    // 40 random bits.
    for (char& c : key) c = kAlphabet[randombytes_uniform(32)];
    return key;
}

std::string Vault::randomToken() {
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    char hex[sizeof raw * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

bool Vault::equalsConstantTime(std::string_view a, std::string_view b) {
    // Only the length test returns early. Equal-length inputs are compared in time that does not
    // depend on where they differ.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace stellacast::cloud
