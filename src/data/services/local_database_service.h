#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

#include "data/models/channel.h"
#include "data/models/playlist.h"
#include "data/services/database/database_thread.h"
#include "data/services/database/index_builder.h"
#include "data/services/database/log_copier.h"
#include "data/services/database/order_fragments.h"
#include "data/services/database/sqlite_connection.h"

namespace stellacast {

class SecureStore;

// A group of a section with its number of rows (or of distinct series).
struct GroupCount {
    QString name;
    int count = 0;
    friend bool operator==(const GroupCount&, const GroupCount&) = default;
};

// The only owner of the SQLite database. One connection, opened on first use and owned by the
// database thread; every operation is posted there and awaited by the caller.
class LocalDatabaseService : public QObject {
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = 10;

    explicit LocalDatabaseService(SecureStore& secureStore, QObject* parent = nullptr);
    ~LocalDatabaseService() override;

    // Start-up's check that the SQLite engine works, on a throw-away in-memory database; the
    // file itself opens on first use. Throws when it does not.
    static void checkEngine();

    // Waits for the shared open. Every caller gets the outcome of the one open of the run; a
    // failed open throws StoreOpenError.
    QCoro::Task<void> database();
    // Lets an up-to-date store be read where it cannot be written (a read-only folder), for
    // callers that only read. Set before the first operation.
    void setReadOnlyFallback(bool allowed) { m_readOnlyFallback = allowed; }
    // After an open failed for good (a damaged file): renames the file, with its log files,
    // to "stellacast.db.damaged-<date>-<time>" (nothing is deleted) and lets the next operation
    // start an empty library. Gives the new name of the kept file.
    QCoro::Task<QString> setAsideDamagedFile();

    // Runs fn(connection) on the database thread after the open and hands back its result.
    template <typename Fn>
    auto run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn&, SqliteConnection&>> {
        co_await database();
        // The job is a named object and callers build theirs the same way, then
        // co_await run(std::move(job)): see docs/coroutines.md, rule 1.
        auto job = [this, fn = std::move(fn)]() mutable { return fn(*m_connection); };
        co_return co_await m_thread.post(std::move(job));
    }

    // --- playlists ---
    QCoro::Task<QList<Playlist>> getPlaylists();
    QCoro::Task<std::optional<Playlist>> getPlaylist(QString id);
    QCoro::Task<void> upsertPlaylist(Playlist playlist);
    // Several playlists in one transaction (the cloud merge).
    QCoro::Task<void> upsertPlaylists(QList<Playlist> playlists);
    QCoro::Task<void> deletePlaylist(QString id);
    // Several playlists with their entries in one transaction.
    QCoro::Task<void> deletePlaylists(QStringList ids);
    QCoro::Task<void> setPlaylistHasPin(QString id, bool hasPin);

    // --- channel writes ---
    QCoro::Task<void> replaceChannelsForPlaylist(QString playlistId, QList<ChannelItem> items);
    QCoro::Task<void> insertChannelsChunk(QList<ChannelItem> items, int startIndex);
    QCoro::Task<void> replaceSeriesEpisodes(QString seriesId, QList<ChannelItem> items);
    QCoro::Task<void> cleanupFakeSeriesGroups(QString playlistId);
    // Brackets a refresh's chunk writes: the indexes of the groups, page orders and names are
    // dropped at the start and built once after the end, instead of being rewritten with every
    // chunk. The end starts an IndexBuilder and returns: reads and writes go on meanwhile and
    // give the same rows, group and page reads more slowly. A later begin stops a build under
    // way; a load or build cut short leaves the missing indexes to the next open (or the next
    // load's end) to build.
    // An end without a begin does nothing.
    QCoro::Task<void> beginBulkLoad();
    QCoro::Task<void> endBulkLoad();
    // Waits for the indexes of the last load's end to be built.
    QCoro::Task<void> waitForIndexes();
    QCoro::Task<void> clearCache();

    // --- browse reads ---
    QCoro::Task<QList<ChannelItem>> getChannelsPaged(ContentCategory category,
                                                     std::optional<QString> group = {},
                                                     int offset = 0,
                                                     std::optional<ChannelOrder> orderBy = {});
    QCoro::Task<QList<GroupCount>> getGroups(ContentCategory category,
                                             GroupOrder orderBy = GroupOrder::playlistDefault);
    QCoro::Task<int> countChannels(std::optional<ContentCategory> category = {},
                                   std::optional<QString> playlistId = {});
    QCoro::Task<std::optional<ChannelItem>> getChannelById(QString id);
    QCoro::Task<QList<ChannelItem>> getChannelsByIds(QStringList ids);
    QCoro::Task<QList<ChannelItem>> searchChannels(QString query,
                                                   std::optional<ContentCategory> category = {});

    // --- series ---
    QCoro::Task<QList<SeriesItem>> getSeriesList(std::optional<QString> group, SeriesOrder orderBy);
    // One page of the series grid: up to 60 series of getSeriesList's order, from offset on,
    // never past its first 500; a page shorter than 60 is the last one.
    QCoro::Task<QList<SeriesItem>> getSeriesPage(std::optional<QString> group, SeriesOrder orderBy,
                                                 int offset);
    QCoro::Task<int> countSeries();
    QCoro::Task<QList<GroupCount>> getSeriesGroups(GroupOrder orderBy);
    QCoro::Task<QList<SeriesItem>> getSeriesByIds(QStringList ids);
    QCoro::Task<QList<SeriesItem>> searchSeries(QString query);
    QCoro::Task<QList<int>> getSeasons(QString seriesId);
    QCoro::Task<QList<ChannelItem>> getEpisodes(QString seriesId, int season);

    // --- favorites ---
    QCoro::Task<void> setFavorite(QString id, bool favorite);
    QCoro::Task<QStringList> getFavoriteIds();
    QCoro::Task<QList<ChannelItem>> getFavoriteChannels();

    // --- watch history and resume ---
    QCoro::Task<void> touchWatchedAt(QString id);
    QCoro::Task<void> markWatched(QString id, std::chrono::milliseconds duration,
                                  std::chrono::milliseconds position);
    QCoro::Task<std::optional<std::chrono::milliseconds>> getResumePosition(QString id);
    QCoro::Task<std::optional<double>> getWatchProgressFraction(QString id);
    QCoro::Task<QStringList> getRecentlyWatched();
    QCoro::Task<QStringList> getRecentlyWatchedChannelIds();
    QCoro::Task<void> clearHistoryForCategory(ContentCategory category);

private:
    static QString resolveDbPath();
    void open();  // runs on the database thread
    static QString pwKey(const QString& id) { return QStringLiteral("xtream_pw_") + id; }
    QCoro::Task<Playlist> completePassword(Playlist playlist);
    // The row to store for a playlist, its password moved to the secure store when it takes it.
    QCoro::Task<MapForm> storedRow(Playlist playlist);
    // The series of getSeriesList's statement from offset on, at most limit of them.
    QCoro::Task<QList<SeriesItem>> seriesRange(std::optional<QString> group, SeriesOrder orderBy,
                                               int offset, int limit);

    SecureStore& m_secureStore;
    std::unique_ptr<SqliteConnection> m_connection;  // touched only on the database thread
    std::optional<QFuture<void>> m_open;
    int m_openAttempt = 0;
    bool m_readOnlyFallback =
        false;                // tells a caller whether the open it waited for is still current
    // Both database thread only. The builder is declared after the connection: the store waits
    // for its build before the connection closes.
    std::unique_ptr<LogCopier> m_logCopier;  // during a bulk load
    std::unique_ptr<IndexBuilder> m_indexBuilder;  // after a bulk load, until the next one
    bool m_inBulkLoad = false;
    DatabaseThread m_thread;  // declared last: its jobs finish before the connection closes
};

}  // namespace stellacast
