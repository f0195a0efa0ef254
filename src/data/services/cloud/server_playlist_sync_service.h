#pragma once

#include <QCoro/QCoroTask>
#include <QJsonArray>

namespace stellacast {

class LocalDatabaseService;

// Merges the cloud service's list of this device's playlists into the local store. Both steps
// run only with a list the service actually answered.
class ServerPlaylistSyncService {
public:
    explicit ServerPlaylistSyncService(LocalDatabaseService& db) : m_db(db) {}

    // Writes every entry of the list as a synced playlist, keeping the local id, creation time
    // and last-refresh time of the playlist it matches. Fails with Error on a text member of
    // another JSON type, leaving what was written before.
    QCoro::Task<void> syncFromServer(QJsonArray entries);
    // Deletes the synced playlists the list no longer holds; unsynced ones stay.
    QCoro::Task<void> removeDeletedServerPlaylists(QJsonArray entries);

private:
    LocalDatabaseService& m_db;
};

}  // namespace stellacast
