#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/utils/timestamps.h"
#include "data/models/enums.h"
#include "data/models/map_form.h"

namespace stellacast {

// One playlist source as stored on the device. An immutable value: changes make a new record.
struct Playlist {
    QString id;
    QString name;
    PlaylistType type = PlaylistType::m3u;
    std::optional<QString> m3uUrl;
    std::optional<QString> xtreamHost;
    std::optional<QString> xtreamUsername;
    std::optional<QString> xtreamPassword;
    std::optional<QString> portalUrl;
    std::optional<QString> portalMac;
    Timestamp createdAt;
    std::optional<Timestamp> lastRefreshedAt;
    bool cloudSynced = false;
    std::optional<QString> serverId;
    bool hasPin = false;

    MapForm toJson() const;
    // Throws Error naming the problem when a required key is missing or a timestamp is bad.
    static Playlist fromJson(const QVariantMap& map);

    struct Changes {
        std::optional<QString> name, m3uUrl, xtreamHost, xtreamUsername, xtreamPassword;
        std::optional<Timestamp> lastRefreshedAt;
        std::optional<bool> cloudSynced;
        std::optional<QString> serverId;
        bool clearLastRefreshedAt = false;
    };
    Playlist copyWith(const Changes& changes) const;

    friend bool operator==(const Playlist&, const Playlist&) = default;
};

// "Playlist " and a random whole number from 1000 to 9999.
QString randomPlaylistName();

// Outcome and progress of a playlist refresh; made only by its three constructors.
class PlaylistRefreshResult {
public:
    static PlaylistRefreshResult success(int count) { return {true, false, count, {}}; }
    static PlaylistRefreshResult progress(int count) { return {true, true, count, {}}; }
    static PlaylistRefreshResult error(const QString& message) { return {false, false, {}, message}; }

    bool isSuccess() const { return m_success; }
    bool isProgress() const { return m_progress; }
    std::optional<int> count() const { return m_count; }
    std::optional<QString> message() const { return m_message; }

private:
    PlaylistRefreshResult(bool s, bool p, std::optional<int> c, std::optional<QString> m)
        : m_success(s), m_progress(p), m_count(c), m_message(std::move(m)) {}
    bool m_success;
    bool m_progress;
    std::optional<int> m_count;
    std::optional<QString> m_message;
};

}  // namespace stellacast
