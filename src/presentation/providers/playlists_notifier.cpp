#include "presentation/providers/playlists_notifier.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include "core/utils/error.h"
#include "core/utils/xtream_link.h"
#include "data/services/local_database_service.h"
#include "presentation/providers/app_container.h"

namespace stellacast {

PlaylistsNotifier::PlaylistsNotifier(AppContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    init();  // runs on its own; its outcome becomes the state
}

PlaylistsNotifier::~PlaylistsNotifier() = default;

void PlaylistsNotifier::dispose() {
    m_disposed = true;
    settle();
}

void PlaylistsNotifier::settle() {
    if (m_settled) return;
    m_settled = true;
    emit settled();
}

QCoro::Task<void> PlaylistsNotifier::firstListLoaded() {
    if (m_settled) co_return;
    co_await qCoro(this, &PlaylistsNotifier::settled);
}

QCoro::Task<void> PlaylistsNotifier::init() {
    QPointer<PlaylistsNotifier> self(this);
    LocalDatabaseService& db = m_container.service<LocalDatabaseService>();
    try {
        QList<Playlist> list = co_await db.getPlaylists();
        list = co_await migrateM3uToXtreamIfPossible(db, std::move(list));
        if (!self || !self->isAlive()) co_return;
        self->m_list = std::move(list);
        self->m_error.clear();
        self->m_state = State::Loaded;
        emit self->stateChanged();
        if (self) self->settle();  // a listener may have discarded it
    } catch (const std::exception& e) {
        if (!self || !self->isAlive()) co_return;
        const auto* error = dynamic_cast<const Error*>(&e);
        self->m_error = error ? error->message() : QString::fromUtf8(e.what());
        self->m_state = State::Failed;
        emit self->stateChanged();
        if (self) self->settle();  // a listener may have discarded it
    }
    // The automatic refresh check joins here together with refreshing.
}

QCoro::Task<QList<Playlist>> PlaylistsNotifier::migrateM3uToXtreamIfPossible(
    LocalDatabaseService& db, QList<Playlist> list) {
    bool converted = false;
    QList<Playlist> result;
    result.reserve(list.size());
    for (const Playlist& playlist : list) {
        std::optional<XtreamCredentials> credentials;
        if (playlist.type == PlaylistType::m3u && playlist.m3uUrl && !playlist.m3uUrl->isEmpty())
            credentials = tryExtractXtreamCredentials(*playlist.m3uUrl);
        if (!credentials) {
            result.append(playlist);
            continue;
        }
        Playlist xtream;
        xtream.id = playlist.id;
        xtream.name = playlist.name;
        xtream.type = PlaylistType::xtream;
        xtream.xtreamHost = credentials->baseUrl;
        xtream.xtreamUsername = credentials->username;
        xtream.xtreamPassword = credentials->password;
        xtream.createdAt = playlist.createdAt;
        xtream.cloudSynced = playlist.cloudSynced;
        xtream.serverId = playlist.serverId;
        xtream.hasPin = playlist.hasPin;
        co_await db.upsertPlaylist(xtream);
        result.append(xtream);
        converted = true;
    }
    co_return converted ? result : list;
}

}  // namespace stellacast
