// Favorites refer to channel rows by id only, so they survive a refresh that rewrites the
// rows; a favorite whose entry is gone is kept and simply not listed.
#include "core/utils/timestamps.h"
#include "data/services/database/channel_rows.h"
#include "data/services/local_database_service.h"

namespace stellacast {

QCoro::Task<void> LocalDatabaseService::setFavorite(QString id, bool favorite) {
    const QString now = formatTimestamp(Timestamp::now());
    auto job = [id, favorite, now](SqliteConnection& db) {
        if (favorite)
            // Replacing gives a re-added favorite the new time, moving it to the top.
            db.execute(QStringLiteral(
                           "INSERT OR REPLACE INTO favorites (channel_id, added_at) VALUES (?, ?)"),
                       {id, now});
        else
            db.execute(QStringLiteral("DELETE FROM favorites WHERE channel_id = ?"), {id});
    };
    co_await run(std::move(job));
}

QCoro::Task<QStringList> LocalDatabaseService::getFavoriteIds() {
    auto job = [](SqliteConnection& db) {
        QStringList ids;
        for (const auto& row : db.select(QStringLiteral("SELECT channel_id FROM favorites")))
            ids.append(row.value(QStringLiteral("channel_id")).toString());
        return ids;
    };
    co_return co_await run(std::move(job));
}

QCoro::Task<QList<ChannelItem>> LocalDatabaseService::getFavoriteChannels() {
    auto job = [](SqliteConnection& db) {
        return selectChannels(db,
                              QStringLiteral("SELECT c.* FROM channels c JOIN favorites f "
                                             "ON f.channel_id = c.id ORDER BY f.added_at DESC"));
    };
    co_return co_await run(std::move(job));
}

}  // namespace stellacast
