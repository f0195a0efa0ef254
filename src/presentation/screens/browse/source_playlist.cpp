/*
 * Finds an entry's playlist once the container's list has loaded. An exact id match wins; failing
 * that, with soleFallback, the single stored playlist is returned; otherwise nothing.
 */
#include "presentation/screens/browse/source_playlist.h"

#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"

namespace stellacast {

QCoro::Task<std::optional<Playlist>> findSourcePlaylist(QPointer<AppContainer> container,
                                                        std::optional<QString> playlistId,
                                                        bool soleFallback) {
    if (!container) co_return std::nullopt;
    // A manager discarded while its list loads hands over to the new one.
    PlaylistsNotifier* playlists = container->playlists();
    // A loop, because the notifier fetched again after the wait may itself still be loading.
    while (playlists->state() == PlaylistsNotifier::State::Loading) {
        co_await playlists->firstListLoaded();
        // The container can vanish during the wait, which ends the lookup empty.
        if (!container) co_return std::nullopt;
        playlists = container->playlists();
    }
    const QList<Playlist> list = playlists->list();
    if (playlistId)
        for (const Playlist& playlist : list)
            if (playlist.id == *playlistId) co_return playlist;
    // With two or more playlists the fallback finds nothing.
    if (soleFallback && list.size() == 1) co_return list.first();
    co_return std::nullopt;
}

}  // namespace stellacast
