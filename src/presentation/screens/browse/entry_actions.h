#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <functional>

#include "data/models/channel.h"

namespace stellacast {

class AppContainer;

// The two ways every browsing screen acts on one entry. `list` is the list the entry was
// picked from (the player steps through it). Both pass the parental gate first for an entry of
// an adult-looking group and stop when it is refused or the container has gone.
QCoro::Task<void> playChannel(QPointer<AppContainer> container, ChannelItem item,
                              QList<ChannelItem> list);
QCoro::Task<void> openContentDetail(QPointer<AppContainer> container, ChannelItem item,
                                    QList<ChannelItem> list);

// Where the detail page is opened (the screen that draws it installs this; until then a movie
// plays at once), and how a stream reaches an outside player. The built-in player is the
// navigator's Route::player.
struct EntryScreens {
    std::function<void(const ChannelItem&, const QList<ChannelItem>&)> openDetail;
    // Hands a stream address to an outside player; false when none can open it.
    std::function<bool(const QUrl&)> openExternal;
};
EntryScreens& entryScreens();

}  // namespace stellacast
