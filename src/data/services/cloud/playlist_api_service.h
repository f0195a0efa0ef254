#pragma once

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QString>
#include <optional>

#include "core/utils/error.h"
#include "data/models/playlist.h"

namespace stellacast {

class DioClient;

// A playlist PIN action that failed; its message is shown to the user as it is.
class PlaylistPinException : public Error {
public:
    using Error::Error;
    void raise() const override { throw *this; }
    PlaylistPinException* clone() const override { return new PlaylistPinException(*this); }
};

// The playlist actions the device posts to the cloud service, and the list of its playlists.
class PlaylistApiService {
public:
    explicit PlaylistApiService(DioClient& client) : m_client(client) {}

    // The new server id, or nothing on any failure.
    QCoro::Task<std::optional<QString>> addPlaylist(QString deviceId,
                                                    std::optional<QString> deviceKey,
                                                    Playlist playlist);
    // Failures are ignored.
    QCoro::Task<void> updatePlaylist(QString deviceId, std::optional<QString> deviceKey,
                                     Playlist playlist, QString serverId);
    QCoro::Task<void> deletePlaylist(QString deviceId, std::optional<QString> deviceKey,
                                     QString serverId);
    // The three PIN actions fail with PlaylistPinException.
    QCoro::Task<void> setPlaylistPin(std::optional<QString> currentPin, QString deviceId,
                                     std::optional<QString> deviceKey, QString pin,
                                     QString serverId);
    QCoro::Task<bool> verifyPlaylistPin(QString deviceId, std::optional<QString> deviceKey,
                                        QString pin, QString serverId);
    QCoro::Task<void> removePlaylistPin(QString deviceId, std::optional<QString> deviceKey,
                                        QString pin, QString serverId);

    // The device's playlists as the service answered them. No network re-sends (the next
    // scheduled synchronisation is the retry) and a 5 s connect limit. Fails with Error when
    // no list was answered, or when the answer is not {"playlists": [...]}.
    QCoro::Task<QJsonArray> getPlaylists(QString deviceId, std::optional<QString> deviceKey);

private:
    QCoro::Task<QByteArray> post(const char* action, QByteArray body);
    // A PIN action's answer; its failures become PlaylistPinException.
    QCoro::Task<QByteArray> pinAction(const char* action, QByteArray body);

    DioClient& m_client;
};

}  // namespace stellacast
