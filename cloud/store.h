#pragma once
// What the service keeps, behind one interface with a SQLite and a PostgreSQL back-end. Every
// method is safe to call from many threads at once; failures of the database throw StoreError.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace stellacast::cloud {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Text = std::optional<std::string>;

// The seven texts of a playlist; nothing stands for a member not sent. In the store the
// addresses and the password are sealed (see PlaylistBook).
struct PlaylistTexts {
    Text name, type, url, host, user, pass, portalUrl;
};

struct StoredPlaylist {
    std::int64_t id = 0;
    PlaylistTexts columns;
    bool hasPin = false;
};

struct StoredSession {
    std::string deviceId;
    std::string csrfToken;
    std::int64_t lastSeenMs = 0;
};

class Store {
public:
    virtual ~Store() = default;

    virtual void ping() = 0;

    // False when the identifier is already registered.
    virtual bool insertDevice(const std::string& deviceId, const std::string& keyHash,
                              std::int64_t nowMs) = 0;
    virtual std::optional<std::string> deviceKeyHash(const std::string& deviceId) = 0;

    // Failed attempts per scope ("device:…", "addr:…", "pin:…"). blockedSince answers the time of
    // the limit-th latest attempt after sinceMs, i.e. nothing while fewer than limit happened.
    // Recording one also forgets every attempt (of any scope) from before forgetBeforeMs.
    virtual std::optional<std::int64_t> blockedSince(const std::string& scope, int limit,
                                                     std::int64_t sinceMs) = 0;
    virtual void recordAttempt(const std::string& scope, std::int64_t nowMs,
                               std::int64_t forgetBeforeMs) = 0;

    virtual std::vector<StoredPlaylist> playlists(const std::string& deviceId) = 0;
    virtual std::optional<StoredPlaylist> playlist(const std::string& deviceId,
                                                   std::int64_t id) = 0;
    // Nothing when the device already holds maxCount playlists.
    virtual std::optional<std::int64_t> addPlaylist(const std::string& deviceId,
                                                    const PlaylistTexts& columns, int maxCount) = 0;
    // Updates keep the PIN. False when the playlist is not this device's.
    virtual bool updatePlaylist(const std::string& deviceId, std::int64_t id,
                                const PlaylistTexts& columns) = 0;
    virtual bool deletePlaylist(const std::string& deviceId, std::int64_t id) = 0;
    // Outer nothing: no such playlist for this device; inner nothing: no PIN.
    virtual std::optional<Text> pinHash(const std::string& deviceId, std::int64_t id) = 0;
    virtual bool setPinHash(const std::string& deviceId, std::int64_t id, const Text& hash) = 0;

    // Web sessions, keyed by a hash of the session id.
    virtual void insertSession(const std::string& idHash, const StoredSession& session) = 0;
    virtual std::optional<StoredSession> session(const std::string& idHash) = 0;
    virtual void touchSession(const std::string& idHash, std::int64_t nowMs) = 0;
    virtual void deleteSession(const std::string& idHash) = 0;
    virtual void deleteSessionsBefore(std::int64_t lastSeenMs) = 0;
};

// Chooses the back-end from the --database value: a postgresql:// (or postgres://) address, or a
// SQLite file path. Applies the migrations before answering.
std::unique_ptr<Store> openStore(const std::string& database, int connections);

}  // namespace stellacast::cloud
