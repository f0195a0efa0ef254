#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include "data/models/playlist.h"

namespace stellacast {

class AppContainer;
class LocalDatabaseService;

// The app-wide owner of the playlist list. Created by the state container on first use; its
// creation starts the one load of its list. Discarded and recreated after each cloud
// synchronisation, which loads the list again in the new manager.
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
    int count() const { return int(m_list.size()); }
    QString errorMessage() const { return m_error; }

    // Ends when the first list has loaded or failed, or when this manager is discarded before
    // (then the container holds a new one to ask).
    QCoro::Task<void> firstListLoaded();

    // Ends the manager's life: later steps of running operations no longer change its state.
    void dispose();
    bool isAlive() const { return !m_disposed; }

signals:
    void stateChanged();
    // The first load ended, or the manager was discarded before it did.
    void settled();

private:
    // Loads the list from the store, converting M3U links that are really Xtream accounts.
    QCoro::Task<void> init();
    void settle();

    static QCoro::Task<QList<Playlist>> migrateM3uToXtreamIfPossible(LocalDatabaseService& db,
                                                                     QList<Playlist> list);

    AppContainer& m_container;
    State m_state = State::Loading;
    QList<Playlist> m_list;
    QString m_error;
    bool m_disposed = false;
    bool m_settled = false;
};

}  // namespace stellacast
