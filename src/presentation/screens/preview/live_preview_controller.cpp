/*
 * Keeps the selected channel, passes it to its own mini player, and registers itself as the
 * preview of the bound browser. expand either plays the channel externally, pushes a full player
 * that opens the stream itself, or lends the mini player's engine and surface to the full player.
 * handedOff is true while that push is awaited, and expand refuses to run while it is set.
 * favorite writes the channel to the local database and refreshes the container's entry views.
 */
#include "presentation/screens/preview/live_preview_controller.h"

#include <cstdio>

#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "playback/media_engine.h"
#include "playback/video_surface.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/browse/content_browser_controller.h"
#include "presentation/screens/browse/entry_actions.h"
#include "presentation/screens/preview/mini_player_controller.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"
#include "presentation/services/route.h"

namespace stellacast {

LivePreviewController::LivePreviewController(QObject* parent)
    : QObject(parent), m_mini(new MiniPlayerController(this)) {}

LivePreviewController::~LivePreviewController() {
    // The browser's preview is cleared only if it still points here, so a newer preview on the
    // same browser is left alone.
    if (m_browser && m_browser->preview() == this) m_browser->setPreview(nullptr);
}

AppContainer* LivePreviewController::container() const {
    return m_container;
}

ContentBrowserController* LivePreviewController::browser() const {
    return m_browser;
}

void LivePreviewController::setContainer(AppContainer* container) {
    if (container == m_container) return;
    m_container = container;
    Q_EMIT inputsChanged();
}

void LivePreviewController::setBrowser(ContentBrowserController* browser) {
    if (browser == m_browser) return;
    if (m_browser && m_browser->preview() == this) m_browser->setPreview(nullptr);
    m_browser = browser;
    if (browser) browser->setPreview(this);
    Q_EMIT inputsChanged();
}

QVariantMap LivePreviewController::channelMap() const {
    return m_hasChannel ? toVariantMap(m_channel.toJson()) : QVariantMap();
}

void LivePreviewController::setChannelMap(const QVariantMap& map) {
    // An empty map is ignored and the last channel stays; a map that fails to parse is logged and
    // dropped.
    if (map.isEmpty()) return;
    try {
        setChannel(ChannelItem::fromJson(map));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "preview: %s\n", failure.what());
    }
}

void LivePreviewController::setChannel(const ChannelItem& channel) {
    m_channel = channel;
    m_hasChannel = true;
    // Every channel goes to the mini player, which reloads only when the id differs.
    m_mini->setChannel(channel);
    Q_EMIT inputsChanged();
}

bool LivePreviewController::showEpg() const {
    if (!m_hasChannel || !m_container) return false;
    // The EPG needs a non-empty stream id and a playlist that the container still knows.
    if (!m_channel.streamId || m_channel.streamId->isEmpty()) return false;
    return m_container->playlistById(m_channel.playlistId).has_value();
}

QList<ChannelItem> LivePreviewController::list() const {
    // Without a browser or its entries, the full player gets an empty list to switch through.
    if (!m_browser || !m_browser->entries()) return {};
    return m_browser->entries()->entries();
}

void LivePreviewController::setHandedOff(bool handedOff) {
    if (handedOff == m_handedOff) return;
    m_handedOff = handedOff;
    Q_EMIT handedOffChanged();
}

QCoro::Task<void> LivePreviewController::expand() {
    QPointer<LivePreviewController> self(this);
    QPointer<AppContainer> container = m_container;
    // While handed off, a second expand is ignored, so the engine is never lent twice.
    if (!container || !m_hasChannel || m_handedOff) co_return;
    // Copies are taken before any await, so a later channel change cannot alter what opens.
    const ChannelItem channel = m_channel;
    const QList<ChannelItem> entries = list();
    const bool external = container->service<AppPreferencesService>().useExternalPlayer();
    if (!self || !container) co_return;
    if (external) {
        co_await playChannel(container, channel, entries);
        co_return;
    }
    Navigator* navigator = container->navigator();
    if (!navigator) co_return;
    MediaEngine* engine = m_mini->engine();
    VideoSurface* surface = m_mini->surface();
    if (!engine || !surface) {
        // Still loading or failed: the full player opens the stream on an engine of its own.
        Route route = Route::player(channel, entries);
        co_await navigator->push(std::move(route));
        co_return;
    }
    // handedOff stays set until the awaited push completes; if this controller is gone by then,
    // nothing is reset.
    setHandedOff(true);
    Route route = Route::player(channel, entries, engine, surface);
    co_await navigator->push(std::move(route));
    if (!self) co_return;
    setHandedOff(false);
}

QCoro::Task<void> LivePreviewController::favorite() {
    QPointer<LivePreviewController> self(this);
    QPointer<AppContainer> container = m_container;
    if (!container || !m_hasChannel) co_return;
    const QString id = m_channel.id;
    try {
        co_await container->service<LocalDatabaseService>().setFavorite(id, true);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "preview: adding a favorite failed: %s\n", failure.what());
        // A failed write is logged only; no notice is shown and no views are refreshed.
        co_return;
    }
    if (!container) co_return;
    // Entry views refresh as long as the container lives, even if this preview is already
    // destroyed.
    container->invalidateEntryViews();
    if (!self) co_return;
    if (Notices* notices = container->notices())
        notices->show(QStringLiteral("Added to favorites"));
}

}  // namespace stellacast
