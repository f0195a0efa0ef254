#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

#include "data/models/channel.h"
#include "data/models/playlist.h"

namespace stellacast {

class AppContainer;
class LocalDatabaseService;
struct DeviceCredentials;

// The app-wide owner of the playlist list. Created by the state container on first use; its
// creation starts the one load of its list. Discarded and recreated after each cloud
// synchronisation, which loads the list again in the new manager. A discarded manager lives on
// until its running operations have finished their store work; it no longer changes its state,
// sends events or stores cloud ids.
class PlaylistsNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContainer.playlists")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
public:
    // loading: before the first list arrives; afterwards every reload ends in loaded or failed.
    enum class State { Loading, Loaded, Failed };
    Q_ENUM(State)

    explicit PlaylistsNotifier(AppContainer& container, QObject* parent = nullptr);
    ~PlaylistsNotifier() override;

    State state() const { return m_state; }
    const QList<Playlist>& list() const { return m_list; }
    // The list once it has loaded; empty while it is still loading or failed to load.
    QList<Playlist> loadedList() const {
        return m_state == State::Loaded ? m_list : QList<Playlist>();
    }
    int count() const { return int(m_list.size()); }
    QString errorMessage() const { return m_error; }

    // Ends when the first list has loaded or failed, or when this manager is discarded before
    // (then the container holds a new one to ask).
    QCoro::Task<void> firstListLoaded();

    // Ends the manager's life: later steps of running operations no longer change its state,
    // and the event channel is closed.
    void dispose();
    bool isAlive() const { return !m_disposed; }
    // Called by the container when it lets go of a discarded manager: it deletes itself once
    // its running operations have ended.
    void releaseWhenIdle();

    // --- loading and refreshing, one at a time in request order (the serial chain) ---
    // Makes this playlist the loaded one: the others are unloaded first. Store failures reach
    // the caller; download failures become an error event.
    QCoro::Task<void> selectAndLoad(Playlist playlist);
    QCoro::Task<void> refreshPlaylist(Playlist playlist, bool silent = false);
    // Where a refresh takes its entries from: it hands each batch to the sink and fails with
    // the load's error. A refresh without one reads the playlist's own source (its download or
    // its Xtream account).
    using BatchSink = std::function<QCoro::Task<void>(QList<ChannelItem> batch)>;
    using EntrySource = std::function<QCoro::Task<void>(BatchSink sink)>;
    // A refresh like refreshPlaylist (not silent) whose entries come from the given source.
    QCoro::Task<void> refreshPlaylistFrom(Playlist playlist, EntrySource source);
    // Entries reach the store in chunks of exactly this many, each in its own transaction (the
    // last chunk of a refresh may be shorter).
    static constexpr qsizetype kChunkEntries = 2000;
    // Reloads the list from the store.
    QCoro::Task<void> reload();

    // --- adding, editing, deleting; mirrored to the cloud service per playlist ---
    // Each gives the playlist as added (before its cloud id, if any, was stored).
    QCoro::Task<Playlist> addM3u(QString name, QString url);
    QCoro::Task<Playlist> addXtream(QString name, QString host, QString username, QString password);
    QCoro::Task<void> updateM3u(Playlist playlist, QString name, QString url);
    QCoro::Task<void> updateXtream(Playlist playlist, QString name, QString host, QString username,
                                   QString password);
    QCoro::Task<void> deletePlaylist(QString id);

    // --- playlist PINs, kept by the cloud service; failures are PlaylistPinException ---
    QCoro::Task<void> setPin(Playlist playlist, QString newPin,
                             std::optional<QString> currentPin = {});
    QCoro::Task<void> removePin(Playlist playlist, QString pin);
    QCoro::Task<bool> verifyPin(Playlist playlist, QString pin);

signals:
    void stateChanged();
    // The first load ended, or the manager was discarded before it did.
    void settled();
    // The refresh event channel: progress, success and error of non-silent refreshes.
    void refreshResults(const stellacast::PlaylistRefreshResult& result);

private:
    class Running;  // keeps a discarded manager until its operation ends
    struct RefreshState;

    QCoro::Task<void> init();
    void settle();
    void emitResult(const PlaylistRefreshResult& result);
    void setLoading(const QString& id, bool on);

    QCoro::Task<void> refresh(Playlist playlist, bool silent, EntrySource source);
    QCoro::Task<void> savePending(std::shared_ptr<RefreshState> state);
    QCoro::Task<void> onBatch(std::shared_ptr<RefreshState> state, QList<ChannelItem> batch);
    QCoro::Task<void> refreshQueued(Playlist playlist, bool silent, EntrySource source);
    QCoro::Task<void> selectAndLoadQueued(Playlist playlist);
    QCoro::Task<void> checkAutoUpdate();

    QCoro::Task<void> addAndPush(Playlist playlist);
    QCoro::Task<void> applyEdit(Playlist playlist);
    QCoro::Task<void> syncToServer(Playlist playlist);
    QCoro::Task<void> syncEditToServer(Playlist playlist);
    QCoro::Task<void> pushNewToServer(Playlist playlist, DeviceCredentials device);

    static QCoro::Task<QList<Playlist>> migrateM3uToXtreamIfPossible(LocalDatabaseService& db,
                                                                     QList<Playlist> list);

    AppContainer& m_container;
    State m_state = State::Loading;
    QList<Playlist> m_list;
    QString m_error;
    bool m_disposed = false;
    bool m_settled = false;
    bool m_released = false;
    int m_running = 0;
};

}  // namespace stellacast
