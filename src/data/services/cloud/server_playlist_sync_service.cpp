#include "data/services/cloud/server_playlist_sync_service.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>

#include "core/utils/error.h"
#include "core/utils/xtream_link.h"
#include "data/services/local_database_service.h"

namespace stellacast {

namespace {

const QString kServerPrefix = QStringLiteral("srv_");

// "id" as text: a whole number without a fraction, or a text; nothing otherwise.
QString serverIdOf(const QJsonValue& entry) {
    const QJsonValue id = entry.toObject().value(QStringLiteral("id"));
    if (id.isString()) return id.toString();
    if (id.isDouble()) {
        const double number = id.toDouble();
        if (number == double(qint64(number))) return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    return {};
}

// A text member: the text, nothing for null or absent, a failure for any other JSON type.
std::optional<QString> textMember(const QJsonObject& entry, const char* name) {
    const QJsonValue value = entry.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString())
        throw Error(QStringLiteral("The cloud playlist member \"%1\" is not a text.")
                        .arg(QLatin1String(name)));
    return value.toString();
}

PlaylistType typeOf(const std::optional<QString>& type) {
    if (type == QLatin1String("xtream")) return PlaylistType::xtream;
    if (type == QLatin1String("portal")) return PlaylistType::portal;
    return PlaylistType::m3u;
}

// The server id a local playlist is linked to: its serverId, else what follows "srv_".
QString linkedServerId(const Playlist& playlist) {
    if (playlist.serverId && !playlist.serverId->isEmpty()) return *playlist.serverId;
    if (playlist.id.startsWith(kServerPrefix)) return playlist.id.mid(kServerPrefix.size());
    return {};
}

// The local form of one listed playlist, keeping the identity and times of the playlist it
// matches (by server id, then by "srv_" id). Fails on a text member of another JSON type.
Playlist mergedPlaylist(const QJsonObject& entry, const QString& serverId,
                        const QHash<QString, Playlist>& byId,
                        const QHash<QString, Playlist>& byServerId) {
    std::optional<Playlist> existing;
    if (byServerId.contains(serverId))
        existing = byServerId.value(serverId);
    else if (byId.contains(kServerPrefix + serverId))
        existing = byId.value(kServerPrefix + serverId);

    Playlist playlist;
    playlist.id = existing ? existing->id : kServerPrefix + serverId;
    playlist.name = textMember(entry, "name").value_or(QStringLiteral("Playlist"));
    playlist.type = typeOf(textMember(entry, "type"));
    playlist.m3uUrl = textMember(entry, "m3u_url");
    playlist.xtreamHost = textMember(entry, "xtream_host");
    playlist.xtreamUsername = textMember(entry, "xtream_user");
    playlist.xtreamPassword = textMember(entry, "xtream_pass");
    playlist.portalUrl = textMember(entry, "portal_url");
    if (playlist.type == PlaylistType::m3u && playlist.m3uUrl && !playlist.m3uUrl->isEmpty()) {
        if (const auto credentials = tryExtractXtreamCredentials(*playlist.m3uUrl)) {
            playlist.type = PlaylistType::xtream;
            playlist.xtreamHost = credentials->baseUrl;
            playlist.xtreamUsername = credentials->username;
            playlist.xtreamPassword = credentials->password;
        }
    }
    playlist.createdAt = existing ? existing->createdAt : Timestamp::now();
    playlist.lastRefreshedAt = existing ? existing->lastRefreshedAt : std::nullopt;
    playlist.cloudSynced = true;
    playlist.serverId = serverId;
    const QJsonValue hasPin = entry.value(QStringLiteral("has_pin"));
    playlist.hasPin = hasPin.isBool() && hasPin.toBool();
    return playlist;
}

}  // namespace

QCoro::Task<void> ServerPlaylistSyncService::syncFromServer(QJsonArray entries) {
    if (entries.isEmpty()) co_return;
    const QList<Playlist> local = co_await m_db.getPlaylists();
    QHash<QString, Playlist> byId;
    QHash<QString, Playlist> byServerId;
    for (const Playlist& playlist : local) {
        byId.insert(playlist.id, playlist);
        if (playlist.serverId && !playlist.serverId->isEmpty())
            byServerId.insert(*playlist.serverId, playlist);
    }
    // The merged rows go to the store in one transaction. An entry with a member of the wrong
    // type stops the merge: the entries before it are still written, as one by one would.
    QList<Playlist> merged;
    std::optional<Error> malformed;
    for (const QJsonValue& value : std::as_const(entries)) {
        const QString serverId = serverIdOf(value);
        if (serverId.isEmpty()) continue;
        try {
            merged.append(mergedPlaylist(value.toObject(), serverId, byId, byServerId));
        } catch (const Error& error) {
            malformed = error;
            break;
        }
    }
    co_await m_db.upsertPlaylists(std::move(merged));
    if (malformed) throw *malformed;
}

QCoro::Task<void> ServerPlaylistSyncService::removeDeletedServerPlaylists(QJsonArray entries) {
    QSet<QString> listed;
    for (const QJsonValue& value : std::as_const(entries)) {
        const QString serverId = serverIdOf(value);
        if (!serverId.isEmpty()) listed.insert(serverId);
    }
    const QList<Playlist> local = co_await m_db.getPlaylists();
    QStringList vanished;
    for (const Playlist& playlist : local) {
        const QString serverId = linkedServerId(playlist);
        if (!serverId.isEmpty() && !listed.contains(serverId)) vanished << playlist.id;
    }
    co_await m_db.deletePlaylists(std::move(vanished));
}

}  // namespace stellacast
