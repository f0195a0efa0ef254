/*
 * Owns at most one media engine and its video surface for the current channel; both are built by
 * factories and replaced whenever the channel id changes. load increments a generation counter,
 * disposes of the previous engine, then opens a new one. Any attempt whose generation is no longer
 * current throws its result away and releases its engine. While the stream opens, the new surface
 * is exposed as pending, so surfaceItem can show it before the engine is kept.
 */
#include "presentation/screens/preview/mini_player_controller.h"

#include <QQuickItem>
#include <cstdio>

#include "core/utils/error.h"
#include "playback/engine_presets.h"
#include "playback/media_engine.h"
#include "playback/video_surface.h"

namespace stellacast {
namespace {

// Forgets engine and surface first, then disposes the engine; runs on after its owner is gone.
QCoro::Task<void> releaseEngine(std::unique_ptr<MediaEngine> engine, QPointer<VideoSurface> surface) {
    // The coroutine takes ownership from the unique_ptr and deletes the engine only after dispose
    // finishes, so it needs no controller.
    if (surface) surface->deleteLater();
    if (!engine) co_return;
    MediaEngine* raw = engine.release();
    co_await raw->dispose();
    raw->deleteLater();
}

}  // namespace

MiniPlayerController::MiniPlayerController(QObject* parent)
    : QObject(parent),
      m_engineFactory([] { return createMiniPlayerEngine(); }),
      m_surfaceFactory([](MediaEngine* engine) { return createMiniPlayerSurface(engine); }) {}

MiniPlayerController::~MiniPlayerController() {
    // Makes any load still in flight stale before the engine and surface are handed to
    // releaseEngine.
    ++m_generation;
    releaseEngine(std::move(m_engine), m_surface);
}

QVariantMap MiniPlayerController::channelMap() const {
    return m_hasChannel ? toVariantMap(m_channel.toJson()) : QVariantMap();
}

void MiniPlayerController::setChannelMap(const QVariantMap& map) {
    try {
        setChannel(ChannelItem::fromJson(map));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "mini player: %s\n", failure.what());
    }
}

void MiniPlayerController::setChannel(const ChannelItem& channel) {
    // The same id only refreshes the data; the running stream keeps playing.
    const bool sameEntry = m_hasChannel && channel.id == m_channel.id;
    m_channel = channel;
    m_hasChannel = true;
    Q_EMIT channelChanged();
    if (!sameEntry) load();
}

QCoro::Task<void> MiniPlayerController::load() {
    QPointer<MiniPlayerController> self(this);
    const int generation = ++m_generation;
    const ChannelItem channel = m_channel;
    // current() is true only while the controller lives and no later load has started. For
    // example, if loads 3 and 4 overlap, load 3 sees generation 4 when it resumes and drops its
    // engine.
    const auto current = [&self, generation] { return self && self->m_generation == generation; };

    // The old engine goes first: forget it, then dispose it and wait.
    std::unique_ptr<MediaEngine> old = std::move(m_engine);
    QPointer<VideoSurface> oldSurface = std::exchange(m_surface, nullptr);
    Q_EMIT changed();
    // Awaited, so the old engine is disposed of before the new one opens.
    co_await releaseEngine(std::move(old), oldSurface);
    if (!self) co_return;
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();

    if (channel.streamUrl.isEmpty()) {
        if (!current()) co_return;
        m_loading = false;
        m_error = QStringLiteral("No stream URL yet");
        Q_EMIT changed();
        co_return;
    }

    std::unique_ptr<MediaEngine> engine;
    QPointer<VideoSurface> surface;
    try {
        engine = m_engineFactory();
        surface = m_surfaceFactory ? m_surfaceFactory(engine.get()) : nullptr;
        // The new surface shows as pending only if this attempt is still current.
        if (current()) showPending(surface);
        QString url = channel.streamUrl;
        QHash<QString, QString> headers = miniPlayerHeaders();
        co_await engine->open(std::move(url), std::move(headers));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "mini player: %s\n", failure.what());
        // The release is not awaited; it finishes on its own.
        releaseEngine(std::move(engine), surface);
        if (!current()) co_return;
        // Pending is cleared only if it is still this attempt's surface, so a newer attempt's
        // surface stays.
        if (m_pendingSurface == surface) showPending(nullptr);
        m_loading = false;
        m_error = QStringLiteral("Failed to load stream");
        Q_EMIT changed();
        co_return;
    }
    if (!current()) {
        releaseEngine(std::move(engine), surface);
        co_return;
    }
    m_engine = std::move(engine);
    m_surface = surface;
    m_pendingSurface = nullptr;
    m_loading = false;
    Q_EMIT changed();
}

void MiniPlayerController::showPending(VideoSurface* surface) {
    m_pendingSurface = surface;
    Q_EMIT changed();
}

QQuickItem* MiniPlayerController::surfaceItem() const {
    // The kept surface comes first, then the pending one while opening; otherwise the result is
    // null.
    if (m_surface) return m_surface;
    return m_pendingSurface;
}

}  // namespace stellacast
