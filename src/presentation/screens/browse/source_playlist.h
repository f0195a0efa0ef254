#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

#include "data/models/playlist.h"

namespace stellacast {

class AppContainer;

// The stored playlist an entry came from, once the playlist list has loaded. With
// soleFallback, an entry whose playlist has gone is looked up in the only stored playlist
// (series keep their ids across a playlist that was deleted and added again).
QCoro::Task<std::optional<Playlist>> findSourcePlaylist(QPointer<AppContainer> container,
                                                        std::optional<QString> playlistId,
                                                        bool soleFallback);

}  // namespace stellacast
