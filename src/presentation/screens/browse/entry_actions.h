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

// How a stream reaches an outside player. The built-in player and the detail pages are the
// navigator's routes.
struct EntryScreens {
    // Hands a stream address to an outside player; false when none can open it.
    std::function<bool(const QUrl&)> openExternal;
};
EntryScreens& entryScreens();

}  // namespace stellacast
