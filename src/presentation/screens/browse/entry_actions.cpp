/*
 * Runs the two entry actions. Each first awaits passGate, which asks the ParentalGate only when
 * isAdultGroupName accepts the entry's group, and then pushes a player or content-detail route on
 * the container's navigator. playChannel can instead hand the stream address to
 * entryScreens().openExternal when the external-player preference is on. If that fails, it plays
 * in-app after a notice. The container is held by QPointer and checked again after each
 * suspension.
 */
#include "presentation/screens/browse/entry_actions.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

#include "data/services/app_preferences_service.h"
#include "data/services/parental_control_service.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/browse/parental_gate.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"
#include "presentation/services/route.h"

namespace stellacast {

namespace {

// The group name is the category key, so after one grant the gate lets further entries of the same
// group through without asking. Entries of other groups pass at once.
QCoro::Task<bool> passGate(QPointer<AppContainer> container, ChannelItem item) {
    if (!isAdultGroupName(item.groupName)) co_return true;
    ParentalGate& gate = container->service<ParentalGate>();
    const bool granted = co_await gate.require(item.groupName);
    // The container can be destroyed while the PIN dialog is open. A grant then counts as a
    // refusal, so callers never go on to use a dead container.
    co_return granted && container;
}

}  // namespace

// A function-local static built on the first call. Its openExternal defaults to the desktop URL
// handler and can be replaced through the returned reference.
EntryScreens& entryScreens() {
    static EntryScreens screens{
        [](const QUrl& url) { return QDesktopServices::openUrl(url); },
    };
    return screens;
}

QCoro::Task<void> playChannel(QPointer<AppContainer> container, ChannelItem item,
                              QList<ChannelItem> list) {
    if (!container) co_return;
    const bool allowed = co_await passGate(container, item);
    if (!allowed) co_return;
    if (container->service<AppPreferencesService>().useExternalPlayer() &&
        !item.streamUrl.isEmpty()) {
        // StrictMode parsing and the scheme check keep malformed or relative addresses away from
        // the outside player. When the player does open the address, no route is pushed.
        const QUrl url(item.streamUrl, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty() && entryScreens().openExternal(url)) co_return;
        // Any failure falls through to the built-in player below, with the notice shown only when
        // the container has a notices service.
        if (Notices* notices = container->notices())
            notices->show(QStringLiteral("No external player found — playing in-app instead"));
    }
    Navigator* navigator = container->navigator();
    if (!navigator) co_return;
    // The picked-from list goes into the route so the player can step through neighbouring
    // entries.
    Route route = Route::player(item, list);
    co_await navigator->push(std::move(route));
}

QCoro::Task<void> openContentDetail(QPointer<AppContainer> container, ChannelItem item,
                                    QList<ChannelItem> list) {
    if (!container) co_return;
    const bool allowed = co_await passGate(container, item);
    if (!allowed) co_return;
    Navigator* navigator = container->navigator();
    if (!navigator) co_return;
    Route route = Route::contentDetail(item, list);
    co_await navigator->push(std::move(route));
}

}  // namespace stellacast
