// Playlist rows of LocalDatabaseService. Xtream passwords live in the secure store; the row
// keeps one only when the secure store could not take it.
#include <QCoro/QCoroFuture>

#include "data/services/local_database_service.h"
#include "data/services/secure_store.h"

namespace stellacast {

QCoro::Task<Playlist> LocalDatabaseService::completePassword(Playlist playlist) {
    if (playlist.type != PlaylistType::xtream) co_return playlist;
    std::optional<QString> stored;
    try {
        stored = co_await m_secureStore.read(pwKey(playlist.id));
    } catch (const std::exception&) {
        stored.reset();
    }
    if (stored && !stored->isEmpty())
        playlist.xtreamPassword = *stored;
    else
        playlist.xtreamPassword = playlist.xtreamPassword.value_or(QString());
    co_return playlist;
}

QCoro::Task<QList<Playlist>> LocalDatabaseService::getPlaylists() {
    auto job = [](SqliteConnection& db) {
        return db.select(QStringLiteral("SELECT * FROM playlists ORDER BY created_at DESC"));
    };
    const auto rows = co_await run(std::move(job));
    QList<Playlist> playlists;
    playlists.reserve(rows.size());
    for (const auto& row : rows) playlists.append(Playlist::fromJson(row));
    for (auto& playlist : playlists) playlist = co_await completePassword(std::move(playlist));
    co_return playlists;
}

QCoro::Task<std::optional<Playlist>> LocalDatabaseService::getPlaylist(QString id) {
    auto job = [id](SqliteConnection& db) {
        return db.select(QStringLiteral("SELECT * FROM playlists WHERE id = ? LIMIT 1"), {id});
    };
    const auto rows = co_await run(std::move(job));
    if (rows.isEmpty()) co_return std::nullopt;
    co_return co_await completePassword(Playlist::fromJson(rows.first()));
}

namespace {

// Writes one playlist row (replacing the row with the same id) inside the caller's job.
void writePlaylistRow(SqliteConnection& db, const MapForm& row) {
    QStringList columns;
    QVariantList values;
    for (const auto& [key, value] : row) {
        columns << key;
        values << value;
    }
    const QString placeholders = QStringList(QList<QString>(values.size(), "?")).join(',');
    db.execute(QStringLiteral("INSERT OR REPLACE INTO playlists (%1) VALUES (%2)")
                   .arg(columns.join(','), placeholders),
               values);
}

}  // namespace

QCoro::Task<MapForm> LocalDatabaseService::storedRow(Playlist playlist) {
    bool storedSecurely = false;
    if (playlist.xtreamPassword && !playlist.xtreamPassword->isEmpty()) {
        try {
            co_await m_secureStore.write(pwKey(playlist.id), *playlist.xtreamPassword);
            storedSecurely = true;
        } catch (const std::exception&) {
            storedSecurely = false;  // the row keeps the password instead
        }
    }
    MapForm row = playlist.toJson();
    if (playlist.type == PlaylistType::xtream && storedSecurely) {
        for (auto& [key, value] : row)
            if (key == QLatin1String("xtream_password")) value = QString();
    }
    co_return row;
}

QCoro::Task<void> LocalDatabaseService::upsertPlaylist(Playlist playlist) {
    QList<Playlist> one{std::move(playlist)};
    co_await upsertPlaylists(std::move(one));
}

QCoro::Task<void> LocalDatabaseService::upsertPlaylists(QList<Playlist> playlists) {
    if (playlists.isEmpty()) co_return;
    // A store that cannot open takes nothing, not even the passwords for the keyring.
    auto opened = database();
    co_await opened;
    QList<MapForm> rows;
    rows.reserve(playlists.size());
    for (Playlist& playlist : playlists) rows.append(co_await storedRow(std::move(playlist)));
    // One job and one transaction for the lot: a merge of hundreds of playlists costs one
    // commit, not one per playlist.
    auto job = [rows](SqliteConnection& db) {
        db.transaction([&] {
            for (const MapForm& row : rows) writePlaylistRow(db, row);
        });
    };
    co_await run(std::move(job));
}

QCoro::Task<void> LocalDatabaseService::deletePlaylist(QString id) {
    QStringList one{std::move(id)};
    co_await deletePlaylists(std::move(one));
}

QCoro::Task<void> LocalDatabaseService::deletePlaylists(QStringList ids) {
    if (ids.isEmpty()) co_return;
    // One transaction, so a failure never leaves a playlist row without its entries.
    auto deleteRows = [ids](SqliteConnection& db) {
        db.transaction([&] {
            for (const QString& id : ids) {
                db.execute(QStringLiteral("DELETE FROM channels WHERE playlist_id = ?"), {id});
                db.execute(QStringLiteral("DELETE FROM playlists WHERE id = ?"), {id});
            }
        });
    };
    co_await run(std::move(deleteRows));
    for (const QString& id : std::as_const(ids)) {
        try {
            co_await m_secureStore.remove(pwKey(id));
        } catch (const std::exception&) {
            // A keyring failure never fails a playlist operation.
        }
    }
}

QCoro::Task<void> LocalDatabaseService::setPlaylistHasPin(QString id, bool hasPin) {
    auto job = [id, hasPin](SqliteConnection& db) {
        db.execute(QStringLiteral("UPDATE playlists SET has_pin = ? WHERE id = ?"),
                   {hasPin ? 1 : 0, id});
    };
    co_await run(std::move(job));
}

}  // namespace stellacast
