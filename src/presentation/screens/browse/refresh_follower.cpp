/*
 * Turns the container's current PlaylistsNotifier into a plain refreshSucceeded signal.
 * setContainer subscribes to playlistsChanged and calls follow, which drops the old notifier's
 * connections and connects to the notifier the container returns now. Only results that succeeded
 * and are not progress reports are forwarded.
 */
#include "presentation/screens/browse/refresh_follower.h"

#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"

namespace stellacast {

RefreshFollower::RefreshFollower(QObject* parent) : QObject(parent) {}

void RefreshFollower::setContainer(AppContainer* container) {
    if (container == m_container) return;
    if (m_container) disconnect(m_container, nullptr, this, nullptr);
    m_container = container;
    // The manager is recreated after each cloud synchronisation: follow the current one.
    if (m_container)
        connect(m_container, &AppContainer::playlistsChanged, this, &RefreshFollower::follow);
    follow();
}

void RefreshFollower::follow() {
    // Without this, an old notifier still alive would keep emitting into this follower.
    if (m_playlists) disconnect(m_playlists, nullptr, this, nullptr);
    m_playlists = m_container ? m_container->playlists() : nullptr;
    if (!m_playlists) return;
    connect(m_playlists, &PlaylistsNotifier::refreshResults, this,
            [this](const PlaylistRefreshResult& result) {
                if (result.isSuccess() && !result.isProgress()) emit refreshSucceeded();
            });
}

}  // namespace stellacast
