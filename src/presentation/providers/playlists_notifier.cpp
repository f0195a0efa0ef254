/*
 * Manages the playlist list for the interface. init reads the store, converting m3u entries that
 * carry Xtream credentials, publishes the list or an error, and settles; every add, edit, delete
 * or PIN change writes the store and then runs init again. Refreshes clear a playlist's rows and
 * stream batches into the store in chunks inside a bulk load, one at a time on the shared serial
 * queue. Cloud mirroring runs per playlist on its own queue and never undoes a local change, and
 * Running counts live operations so that a released manager deletes itself only after the last one
 * ends.
 */
#include "presentation/providers/playlists_notifier.h"

#include <QCoro/QCoroSignal>
#include <QUuid>
#include <cstdio>
#include <utility>

#include "core/utils/error.h"
#include "core/utils/xtream_link.h"
#include "data/services/app_preferences_service.h"
#include "data/services/cloud/device_identity.h"
#include "data/services/cloud/playlist_api_service.h"
#include "data/services/local_database_service.h"
#include "data/services/playlist_parser_service.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlist_operation_chains.h"

namespace stellacast {

namespace {

// Progress is reported on the first batch, then whenever at least this many more entries have
// arrived since the last report.
constexpr int kProgressEvery = 5000;
const QString kServerPrefix = QStringLiteral("srv_");

// Prefers the message carried by the code's own Error type and falls back to what() for any other
// exception.
QString messageOf(const std::exception& e) {
    const auto* error = dynamic_cast<const Error*>(&e);
    return error ? error->message() : QString::fromUtf8(e.what());
}

// The playlist's cloud id: its serverId, else what follows "srv_" in its id.
std::optional<QString> cloudIdOf(const Playlist& playlist) {
    // An empty serverId counts as absent; for example, a playlist with id srv_abc and no serverId
    // yields abc.
    if (playlist.serverId && !playlist.serverId->isEmpty()) return playlist.serverId;
    if (playlist.id.startsWith(kServerPrefix)) return playlist.id.mid(kServerPrefix.size());
    return std::nullopt;
}

QString nameOrRandom(const QString& name) {
    // A name made only of whitespace is replaced by a random one; any other name is kept as given,
    // untrimmed.
    return name.trimmed().isEmpty() ? randomPlaylistName() : name;
}

// An xtream playlist in place of an m3u one: the same identity and cloud link, not loaded.
Playlist asXtream(const Playlist& from, const QString& name, const XtreamCredentials& account) {
    // Only the fields set here carry over, so the m3u URL and lastRefreshedAt stay unset.
    Playlist xtream;
    xtream.id = from.id;
    xtream.name = name;
    xtream.type = PlaylistType::xtream;
    xtream.xtreamHost = account.baseUrl;
    xtream.xtreamUsername = account.username;
    xtream.xtreamPassword = account.password;
    xtream.createdAt = from.createdAt;
    xtream.cloudSynced = from.cloudSynced;
    xtream.serverId = from.serverId;
    xtream.hasPin = from.hasPin;
    return xtream;
}

Playlist newPlaylist(const QString& name) {
    Playlist playlist;
    // A fresh UUID without braces, so a new id never carries the srv_ prefix that cloudIdOf reads
    // as a cloud id.
    playlist.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    playlist.name = nameOrRandom(name);
    playlist.createdAt = Timestamp::now();
    return playlist;
}

}  // namespace

// Counts an operation of the manager; a discarded manager deletes itself after the last one.
class PlaylistsNotifier::Running {
public:
    // Lives on each coroutine's frame, so the count covers the whole operation, every suspension
    // included.
    explicit Running(PlaylistsNotifier* owner) : m_owner(owner) { ++m_owner->m_running; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    ~Running() {
        // Deletion happens only when the last operation ends after releaseWhenIdle was called;
        // deleteLater defers it until control is back in the event loop.
        if (--m_owner->m_running == 0 && m_owner->m_released) m_owner->deleteLater();
    }

private:
    PlaylistsNotifier* m_owner;
};

// The working state of one refresh.
struct PlaylistsNotifier::RefreshState {
    QString playlistId;
    bool silent = false;
    // Every entry delivered, including those dropped after a store failure; this is the count
    // reported as progress and success.
    int received = 0;
    int lastReported = 0;
    int saved = 0;
    // The start position passed to the next chunk insert; it advances only after a chunk is
    // stored.
    int nextStartIndex = 0;
    QList<ChannelItem> pending;
    std::optional<QString> storeFailure;  // a chunk the store refused ends the refresh
};

PlaylistsNotifier::PlaylistsNotifier(AppContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    init();  // runs on its own; its outcome becomes the state
}

PlaylistsNotifier::~PlaylistsNotifier() = default;

void PlaylistsNotifier::dispose() {
    // Settling here releases anyone waiting in firstListLoaded, even while init is suspended and
    // will never publish.
    m_disposed = true;
    settle();
}

void PlaylistsNotifier::releaseWhenIdle() {
    m_released = true;
    // While operations are still running, the last Running to end does the delete instead.
    if (m_running == 0) deleteLater();
}

void PlaylistsNotifier::settle() {
    if (m_settled) return;
    // settled is emitted at most once per manager, although init runs again after each change.
    m_settled = true;
    emit settled();
}

void PlaylistsNotifier::emitResult(const PlaylistRefreshResult& result) {
    if (!m_disposed) emit refreshResults(result);
}

void PlaylistsNotifier::setLoading(const QString& id, bool on) {
    // After dispose a flag may still be cleared but never set, so an operation that ends late
    // doesn't leave its id marked as loading.
    if (on && m_disposed) return;
    m_container.setPlaylistLoading(id, on);
}

QCoro::Task<void> PlaylistsNotifier::firstListLoaded() {
    // The flag is checked first because a signal emitted before the wait began would never be
    // seen.
    if (m_settled) co_return;
    co_await qCoro(this, &PlaylistsNotifier::settled);
}

QCoro::Task<void> PlaylistsNotifier::reload() {
    co_await init();
}

QCoro::Task<void> PlaylistsNotifier::init() {
    // Keeps the manager alive while suspended; the write operations also await init to publish the
    // list again after each change.
    Running running(this);
    LocalDatabaseService& db = m_container.service<LocalDatabaseService>();
    std::optional<QString> failure;
    try {
        QList<Playlist> list = co_await db.getPlaylists();
        // A discarded manager may outlive its container and the store: touch neither again.
        if (m_disposed) {
            settle();
            co_return;
        }
        // A migration failure lands in the catch below, so the state becomes Failed even though
        // earlier conversions are already stored.
        list = co_await migrateM3uToXtreamIfPossible(db, std::move(list));
        if (!m_disposed) {
            m_list = std::move(list);
            m_error.clear();
            m_state = State::Loaded;
            emit stateChanged();
        }
    } catch (const std::exception& e) {
        failure = messageOf(e);
    }
    // The error is published only while the manager is in use; a disposed manager just settles.
    if (failure && !m_disposed) {
        m_error = *failure;
        m_state = State::Failed;
        emit stateChanged();
    }
    settle();
    // init runs after every change, but the check it starts goes further only once per run (see
    // checkAutoUpdate).
    if (!m_disposed) checkAutoUpdate();  // runs on its own
}

QCoro::Task<QList<Playlist>> PlaylistsNotifier::migrateM3uToXtreamIfPossible(
    LocalDatabaseService& db, QList<Playlist> list) {
    bool converted = false;
    QList<Playlist> result;
    result.reserve(list.size());
    for (const Playlist& playlist : list) {
        std::optional<XtreamCredentials> credentials;
        // Only m3u playlists with a non-empty URL are tested for embedded Xtream credentials.
        if (playlist.type == PlaylistType::m3u && playlist.m3uUrl && !playlist.m3uUrl->isEmpty())
            credentials = tryExtractXtreamCredentials(*playlist.m3uUrl);
        if (!credentials) {
            result.append(playlist);
            continue;
        }
        const Playlist xtream = asXtream(playlist, playlist.name, *credentials);
        // Each conversion is written at once under the same id, so the store no longer holds the
        // m3u form.
        co_await db.upsertPlaylist(xtream);
        result.append(xtream);
        converted = true;
    }
    // When nothing was converted, the input list is returned unchanged.
    co_return converted ? result : list;
}

// --- refreshing -------------------------------------------------------------------------------

QCoro::Task<void> PlaylistsNotifier::savePending(std::shared_ptr<RefreshState> state) {
    // With nothing pending there is no write, so the final flush after an exact run of full chunks
    // costs nothing.
    if (state->pending.isEmpty()) co_return;
    // pending is emptied before the write; if the insert throws, those entries are gone and
    // nextStartIndex and saved stay as they were.
    QList<ChannelItem> chunk = std::exchange(state->pending, {});
    const int size = int(chunk.size());
    const int start = state->nextStartIndex;
    co_await m_container.service<LocalDatabaseService>().insertChannelsChunk(std::move(chunk),
                                                                             start);
    state->nextStartIndex += size;
    state->saved += size;
}

QCoro::Task<void> PlaylistsNotifier::onBatch(std::shared_ptr<RefreshState> state,
                                             QList<ChannelItem> batch) {
    Running running(this);
    // The whole batch is counted before any saving, so progress includes entries that are dropped
    // later.
    state->received += int(batch.size());
    // A whole Xtream list arrives as one batch: it goes to the store in chunks all the same,
    // so no single write holds the event loop or the memory of the whole list twice.
    for (qsizetype at = 0; at < batch.size() && !state->storeFailure; at += kChunkEntries) {
        // A batch of at most one chunk is moved in whole and the loop step ends it after one pass;
        // a larger batch is sliced.
        if (batch.size() <= kChunkEntries)
            state->pending.append(std::move(batch));
        else
            state->pending.append(batch.mid(at, kChunkEntries));
        // pending may already hold leftovers from earlier batches, so a written chunk holds from
        // kChunkEntries up to just under twice that many entries; a smaller remainder waits for
        // the next batch or the final flush.
        if (state->pending.size() < kChunkEntries) continue;
        try {
            co_await savePending(state);
        } catch (const std::exception& e) {
            state->storeFailure = messageOf(e);
        }
    }
    if (state->storeFailure) state->pending.clear();  // later entries are counted, not kept
    // With batches of 2000, reports go out at 2000 (the first batch) and at 8000, the first total
    // at least 5000 above the last report.
    if (state->received - state->lastReported >= kProgressEvery || state->lastReported == 0) {
        state->lastReported = state->received;
        if (!state->silent) emitResult(PlaylistRefreshResult::progress(state->received));
    }
}

QCoro::Task<void> PlaylistsNotifier::refresh(Playlist playlist, bool silent, EntrySource source) {
    Running running(this);
    LocalDatabaseService& db = m_container.service<LocalDatabaseService>();
    PlaylistParserService& parser = m_container.service<PlaylistParserService>();
    const QString id = playlist.id;
    // The indexes a load rebuilds go before the old rows do: taking a loaded playlist's rows out
    // of them costs more than building them again at the end.
    co_await db.beginBulkLoad();
    std::optional<QString> clearFailure;
    try {
        QList<ChannelItem> none;
        // Replacing with an empty list removes every existing row of this playlist before the new
        // ones arrive.
        co_await db.replaceChannelsForPlaylist(id, std::move(none));
    } catch (const std::exception& e) {
        clearFailure = messageOf(e);
    }
    // The bulk load is ended before rethrowing, so the dropped indexes are rebuilt before the
    // error reaches the caller.
    if (clearFailure) {
        co_await db.endBulkLoad();
        throw Error(*clearFailure);
    }

    auto state = std::make_shared<RefreshState>();
    state->playlistId = id;
    state->silent = silent;
    // The sink keeps state alive through its shared pointer for as long as the source holds it,
    // and each batch runs as its own onBatch task.
    BatchSink callback = [this, state](QList<ChannelItem> batch) {
        return onBatch(state, std::move(batch));
    };
    std::optional<QString> downloadFailure;
    try {
        // With an empty source, the parser downloads and parses the playlist itself, with
        // Collect::none.
        if (source)
            co_await source(std::move(callback));
        else
            co_await parser.fetchAndParse(playlist, std::move(callback),
                                          PlaylistParserService::Collect::none);
    } catch (const std::exception& e) {
        downloadFailure = messageOf(e);
    }
    // The last partial chunk is flushed only when downloading and storing both succeeded.
    if (!downloadFailure && !state->storeFailure) {
        try {
            co_await savePending(state);
        } catch (const std::exception& e) {
            state->storeFailure = messageOf(e);
        }
    }
    // Rows saved before a failure are left in the store.
    if (state->storeFailure || downloadFailure) {
        // Whatever the outcome, the indexes dropped for the load are built again over the rows
        // saved.
        co_await db.endBulkLoad();
        // A store failure is thrown to the caller, while a download failure only becomes an error
        // result and the coroutine ends normally.
        if (state->storeFailure) throw Error(*state->storeFailure);
        QString message = *downloadFailure;
        const qsizetype prefix = message.indexOf(QLatin1String("Exception: "));
        // 11 is the length of "Exception: ", so only the first such prefix is cut from the
        // message.
        if (prefix >= 0) message.remove(prefix, 11);
        if (!silent) emitResult(PlaylistRefreshResult::error(message));
        co_return;
    }
    // The last writes of the load come before its end, so that they never wait for the index
    // builds that the end starts.
    std::optional<QString> finishFailure;
    try {
        co_await db.cleanupFakeSeriesGroups(id);
        Playlist::Changes loaded;
        loaded.lastRefreshedAt = Timestamp::now();
        // Stamping lastRefreshedAt marks the playlist as loaded, which checkAutoUpdate reads to
        // decide on later refreshes.
        const Playlist refreshed = playlist.copyWith(loaded);
        co_await db.upsertPlaylist(refreshed);
    } catch (const std::exception& e) {
        finishFailure = messageOf(e);
    }
    co_await db.endBulkLoad();
    if (finishFailure) throw Error(*finishFailure);
    // Cached views are dropped because this playlist's rows changed, then the list is read again
    // to pick up the new timestamp.
    m_container.invalidateEntryViews();
    co_await init();
    // The success result carries the count of entries received, not of rows saved.
    if (!silent) emitResult(PlaylistRefreshResult::success(state->received));
}

QCoro::Task<void> PlaylistsNotifier::refreshQueued(Playlist playlist, bool silent,
                                                   EntrySource source) {
    Running running(this);
    // Waits for every earlier load or refresh of this run, including those started by a discarded
    // manager; the turn is released when the coroutine ends, also on a throw.
    SerialQueue::Turn turn = co_await m_container.operationChains().serial().enter();
    // Silent refreshes, such as the automatic ones, never set a loading flag.
    if (!silent) setLoading(playlist.id, true);
    std::optional<Error> failure;
    try {
        co_await refresh(playlist, silent, std::move(source));
    } catch (const std::exception& e) {
        failure = Error(messageOf(e));
    }
    if (!silent) setLoading(playlist.id, false);
    // The flag is cleared before the failure is rethrown, so a finished refresh never stays marked
    // as loading.
    if (failure) throw *failure;
}

QCoro::Task<void> PlaylistsNotifier::refreshPlaylist(Playlist playlist, bool silent) {
    EntrySource ownSource;  // named: see docs/coroutines.md, rule 1
    co_await refreshQueued(std::move(playlist), silent, std::move(ownSource));
}

QCoro::Task<void> PlaylistsNotifier::refreshPlaylistFrom(Playlist playlist, EntrySource source) {
    co_await refreshQueued(std::move(playlist), false, std::move(source));
}

QCoro::Task<void> PlaylistsNotifier::selectAndLoadQueued(Playlist playlist) {
    Running running(this);
    SerialQueue::Turn turn = co_await m_container.operationChains().serial().enter();
    setLoading(playlist.id, true);
    LocalDatabaseService& db = m_container.service<LocalDatabaseService>();
    std::optional<Error> failure;
    try {
        // A copy, so that a reload of m_list during one of the awaits below doesn't disturb the
        // loop.
        const QList<Playlist> others = m_list;
        // Unloading deletes the other playlists' rows: like the refresh's own delete, without
        // the indexes that the refresh builds again after its end.
        co_await db.beginBulkLoad();
        for (const Playlist& other : others) {
            if (other.id == playlist.id) continue;
            QList<ChannelItem> none;
            co_await db.replaceChannelsForPlaylist(other.id, std::move(none));
            Playlist::Changes unload;
            // Clearing lastRefreshedAt marks each unloaded playlist as not loaded, so the
            // automatic refresh skips it.
            unload.clearLastRefreshedAt = true;
            const Playlist unloaded = other.copyWith(unload);
            co_await db.upsertPlaylist(unloaded);
        }
        // Views are dropped once the other playlists' rows are gone, before the selected one is
        // loaded.
        m_container.invalidateEntryViews();
        EntrySource ownSource;  // named: see docs/coroutines.md, rule 1
        co_await refresh(playlist, false, std::move(ownSource));
    } catch (const std::exception& e) {
        failure = Error(messageOf(e));
    }
    if (failure) {
        // A failure before the refresh's end leaves the load's settings on: build the indexes
        // again and let the log be copied as usual (nothing more when the refresh already did).
        try {
            co_await db.endBulkLoad();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Could not end the load: %s\n", e.what());
        }
    }
    // The flag is cleared on both outcomes, before any rethrow.
    setLoading(playlist.id, false);
    if (failure) throw *failure;
}

QCoro::Task<void> PlaylistsNotifier::selectAndLoad(Playlist playlist) {
    co_await selectAndLoadQueued(std::move(playlist));
}

QCoro::Task<void> PlaylistsNotifier::checkAutoUpdate() {
    Running running(this);
    // The chains outlive each manager, so only the first caller of a run goes on; every later
    // init, in this or a successor manager, returns here.
    if (!m_container.operationChains().takeAutomaticRefreshCheck()) co_return;
    // everyDay is the fallback when the stored interval can't be read.
    AutoUpdateInterval interval = AutoUpdateInterval::everyDay;
    try {
        interval = m_container.service<AppPreferencesService>().autoUpdateInterval();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Could not read the refresh interval: %s\n", e.what());
    }
    qint64 threshold = 0;
    switch (interval) {
        case AutoUpdateInterval::never:
            co_return;
        case AutoUpdateInterval::everyTime:
            threshold = 0;
            break;
        case AutoUpdateInterval::everyDay:
            // Thresholds are in seconds, one day and two days; everyTime refreshes every loaded
            // playlist whatever its age.
            threshold = 86400;
            break;
        case AutoUpdateInterval::after2Days:
            threshold = 172800;
            break;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // A snapshot, because each refresh runs init again and replaces m_list.
    const QList<Playlist> list = m_list;
    for (const Playlist& playlist : list) {
        if (m_disposed) break;
        // Playlists never loaded, or unloaded by selecting another one, are skipped.
        if (!playlist.lastRefreshedAt) continue;
        if (playlist.lastRefreshedAt->time.secsTo(now) < threshold) continue;
        try {
            EntrySource ownSource;
            // Each refresh waits its turn on the serial queue and runs silently; a failure is only
            // logged, and the loop moves on to the next playlist.
            co_await refreshQueued(playlist, true, std::move(ownSource));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Automatic refresh failed: %s\n", e.what());
        }
    }
}

// --- adding, editing, deleting ----------------------------------------------------------------

QCoro::Task<void> PlaylistsNotifier::addAndPush(Playlist playlist) {
    Running running(this);
    // The playlist is stored and the list published before the cloud push starts, so it shows
    // locally whatever the push does.
    co_await m_container.service<LocalDatabaseService>().upsertPlaylist(playlist);
    co_await init();
    co_await syncToServer(playlist);
}

QCoro::Task<Playlist> PlaylistsNotifier::addM3u(QString name, QString url) {
    Playlist playlist = newPlaylist(name);
    // A URL that carries Xtream credentials is stored as an Xtream playlist instead of an m3u one.
    if (const auto account = tryExtractXtreamCredentials(url)) {
        playlist.type = PlaylistType::xtream;
        playlist.xtreamHost = account->baseUrl;
        playlist.xtreamUsername = account->username;
        playlist.xtreamPassword = account->password;
    } else {
        playlist.type = PlaylistType::m3u;
        playlist.m3uUrl = url;
    }
    co_await addAndPush(playlist);
    co_return playlist;
}

QCoro::Task<Playlist> PlaylistsNotifier::addXtream(QString name, QString host, QString username,
                                                   QString password) {
    Playlist playlist = newPlaylist(name);
    playlist.type = PlaylistType::xtream;
    playlist.xtreamHost = host;
    playlist.xtreamUsername = username;
    playlist.xtreamPassword = password;
    co_await addAndPush(playlist);
    co_return playlist;
}

QCoro::Task<void> PlaylistsNotifier::applyEdit(Playlist playlist) {
    Running running(this);
    co_await m_container.service<LocalDatabaseService>().upsertPlaylist(playlist);
    co_await init();
    m_container.invalidateEntryViews();
    co_await syncEditToServer(playlist);
}

QCoro::Task<void> PlaylistsNotifier::updateXtream(Playlist playlist, QString name, QString host,
                                                  QString username, QString password) {
    Playlist::Changes changes;
    changes.name = nameOrRandom(name);
    changes.xtreamHost = host;
    changes.xtreamUsername = username;
    changes.xtreamPassword = password;
    // Changing the account marks the playlist as not loaded; its stored rows are not touched here.
    changes.clearLastRefreshedAt = true;
    Playlist edited = playlist.copyWith(changes);
    co_await applyEdit(std::move(edited));
}

QCoro::Task<void> PlaylistsNotifier::updateM3u(Playlist playlist, QString name, QString url) {
    Playlist edited;
    if (const auto account = tryExtractXtreamCredentials(url)) {
        // The converted playlist keeps its id and cloud link but has no lastRefreshedAt, like the
        // plain edit below.
        edited = asXtream(playlist, nameOrRandom(name), *account);
    } else {
        Playlist::Changes changes;
        changes.name = nameOrRandom(name);
        changes.m3uUrl = url;
        changes.clearLastRefreshedAt = true;
        edited = playlist.copyWith(changes);
    }
    co_await applyEdit(std::move(edited));
}

QCoro::Task<void> PlaylistsNotifier::deletePlaylist(QString id) {
    Running running(this);
    std::optional<QString> cloudId;
    // If several entries share the id, the last one found decides the cloud id.
    for (const Playlist& playlist : std::as_const(m_list))
        if (playlist.id == id) cloudId = cloudIdOf(playlist);
    // A playlist missing from the current list can still be deleted in the cloud when its id
    // carries the srv_ prefix.
    if (!cloudId && id.startsWith(kServerPrefix)) cloudId = id.mid(kServerPrefix.size());
    if (cloudId) {
        try {
            const std::optional<DeviceCredentials> device =
                co_await m_container.service<DeviceIdentity>().credentials();
            // Without device credentials the cloud copy stays, and only the local delete happens.
            if (device)
                co_await m_container.service<PlaylistApiService>().deletePlaylist(
                    device->deviceId, device->deviceKey, *cloudId);
        } catch (const std::exception&) {
            // The local delete goes ahead whatever the cloud service said.
        }
    }
    co_await m_container.service<LocalDatabaseService>().deletePlaylist(id);
    co_await init();
    m_container.invalidateEntryViews();
}

// --- cloud mirroring --------------------------------------------------------------------------

QCoro::Task<void> PlaylistsNotifier::syncToServer(Playlist playlist) {
    Running running(this);
    // The per-playlist cloud queue keeps this push ahead of any edit mirrored later for the same
    // playlist.
    SerialQueue::Turn turn = co_await m_container.operationChains().cloud(playlist.id).enter();
    try {
        const std::optional<DeviceCredentials> device =
            co_await m_container.service<DeviceIdentity>().credentials();
        if (device) co_await pushNewToServer(playlist, *device);
    } catch (const std::exception&) {
        // Stays unsynced until a later edit pushes it.
    }
}

QCoro::Task<void> PlaylistsNotifier::pushNewToServer(Playlist playlist, DeviceCredentials device) {
    Running running(this);
    const std::optional<QString> serverId =
        co_await m_container.service<PlaylistApiService>().addPlaylist(device.deviceId,
                                                                       device.deviceKey, playlist);
    // Without a server id nothing is recorded, and a disposed manager writes nothing more to the
    // store.
    if (!serverId || m_disposed) co_return;
    Playlist::Changes synced;
    synced.cloudSynced = true;
    synced.serverId = *serverId;
    const Playlist stored = playlist.copyWith(synced);
    // The caller's copy plus the cloud link is written, so the local record matches what was
    // pushed.
    co_await m_container.service<LocalDatabaseService>().upsertPlaylist(stored);
}

QCoro::Task<void> PlaylistsNotifier::syncEditToServer(Playlist playlist) {
    Running running(this);
    SerialQueue::Turn turn = co_await m_container.operationChains().cloud(playlist.id).enter();
    try {
        const std::optional<DeviceCredentials> device =
            co_await m_container.service<DeviceIdentity>().credentials();
        if (!device) co_return;
        const std::optional<Playlist> stored =
            co_await m_container.service<LocalDatabaseService>().getPlaylist(playlist.id);
        std::optional<QString> cloudId;
        // The stored record is read first because a push that finished earlier on this queue may
        // have recorded a serverId that the caller's copy lacks.
        if (stored && stored->serverId && !stored->serverId->isEmpty()) cloudId = stored->serverId;
        if (!cloudId) cloudId = cloudIdOf(playlist);
        // A playlist with no cloud link yet is added rather than updated.
        if (!cloudId)
            co_await pushNewToServer(playlist, *device);
        else
            co_await m_container.service<PlaylistApiService>().updatePlaylist(
                device->deviceId, device->deviceKey, playlist, *cloudId);
    } catch (const std::exception&) {
        // A failed mirror never undoes the local edit.
    }
}

// --- playlist PINs ----------------------------------------------------------------------------

namespace {

QString requireServerId(const Playlist& playlist) {
    const std::optional<QString> id = cloudIdOf(playlist);
    // Throws before any network call when the playlist has no cloud id, with the message meant for
    // the user.
    if (!id)
        throw PlaylistPinException(QStringLiteral(
            "This playlist hasn't finished syncing to the server yet — connect to the internet "
            "and try again."));
    return *id;
}

QCoro::Task<DeviceCredentials> requireDevice(DeviceIdentity& identity) {
    const std::optional<DeviceCredentials> device = co_await identity.credentials();
    if (!device)
        throw PlaylistPinException(
            QStringLiteral("No internet connection. Connect and try again."));
    co_return *device;
}

}  // namespace

QCoro::Task<void> PlaylistsNotifier::setPin(Playlist playlist, QString newPin,
                                            std::optional<QString> currentPin) {
    Running running(this);
    const QString serverId = requireServerId(playlist);
    const DeviceCredentials device = co_await requireDevice(m_container.service<DeviceIdentity>());
    // The server change comes first; if it throws, the local hasPin flag and the list stay as they
    // were.
    co_await m_container.service<PlaylistApiService>().setPlaylistPin(
        currentPin, device.deviceId, device.deviceKey, newPin, serverId);
    co_await m_container.service<LocalDatabaseService>().setPlaylistHasPin(playlist.id, true);
    co_await init();
}

QCoro::Task<void> PlaylistsNotifier::removePin(Playlist playlist, QString pin) {
    Running running(this);
    const QString serverId = requireServerId(playlist);
    const DeviceCredentials device = co_await requireDevice(m_container.service<DeviceIdentity>());
    co_await m_container.service<PlaylistApiService>().removePlaylistPin(
        device.deviceId, device.deviceKey, pin, serverId);
    // hasPin is cleared locally, and the list read again, only after the server accepted the
    // removal.
    co_await m_container.service<LocalDatabaseService>().setPlaylistHasPin(playlist.id, false);
    co_await init();
}

QCoro::Task<bool> PlaylistsNotifier::verifyPin(Playlist playlist, QString pin) {
    Running running(this);
    const QString serverId = requireServerId(playlist);
    const DeviceCredentials device = co_await requireDevice(m_container.service<DeviceIdentity>());
    // Verification changes nothing locally; the answer comes straight from the cloud service.
    co_return co_await m_container.service<PlaylistApiService>().verifyPlaylistPin(
        device.deviceId, device.deviceKey, pin, serverId);
}

}  // namespace stellacast
