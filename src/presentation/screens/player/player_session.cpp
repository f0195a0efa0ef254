/*
 * Runs one full-player playback: it picks an engine and a surface, tunes and loads the stream,
 * mirrors the engine's signals into its own fields with a changed signal for each, and tears
 * everything down on close. Each object starts only once, either creating and owning an engine
 * through its factory or borrowing the preview's engine and surface. configureAndStart then tunes
 * only an owned engine, subscribes, and either loads the entry or copies the borrowed engine's
 * current state. m_shown gates the signal handlers and the actions, so nothing updates after
 * close. A single-shot timer hides the controls, and a StallWatch reports waiting and reconnect
 * seconds, and its give-up becomes an error.
 */
#include "presentation/screens/player/player_session.h"

#include <QQuickItem>
#include <cstdio>

#include "core/utils/error.h"
#include "core/utils/error_sanitizer.h"
#include "playback/engine_presets.h"
#include "playback/video_surface.h"

namespace stellacast {
namespace {

// A missing title or language becomes a null QVariant, so QML sees it as unset rather than as an
// empty string.
QVariantList trackList(const QList<MediaTrack>& tracks) {
    QVariantList list;
    for (const MediaTrack& track : tracks) {
        QVariantMap map{{QStringLiteral("id"), track.id}};
        map.insert(QStringLiteral("title"), track.title ? QVariant(*track.title) : QVariant());
        map.insert(QStringLiteral("language"),
                   track.language ? QVariant(*track.language) : QVariant());
        list.append(map);
    }
    return list;
}

// Disposes an engine the session created, then deletes it, after the session may be gone.
QCoro::Task<void> disposeAndDelete(std::unique_ptr<MediaEngine> engine) {
    // Releasing before the first suspension keeps the engine alive while dispose is pending, even
    // after the session is destroyed; deleteLater frees it afterwards from the event loop.
    MediaEngine* raw = engine.release();
    co_await raw->dispose();
    raw->deleteLater();
}

}  // namespace

PlayerSession::PlayerSession(QObject* parent)
    : QObject(parent),
      m_engineFactory([] { return std::make_unique<MediaEngine>(fullPlayerConfiguration()); }),
      m_surfaceFactory([](MediaEngine* engine) {
          return new VideoSurface(engine, VideoSurface::Rendering::Accelerated);
      }),
      m_clock([] { return QDateTime::currentDateTime(); }) {
    // The timer is single-shot and restarted by showControlsTemporarily, so the controls hide
    // kControlsVisibleFor after the last interaction.
    m_controlsTimer.setSingleShot(true);
    m_controlsTimer.setInterval(kControlsVisibleFor);
    connect(&m_controlsTimer, &QTimer::timeout, this, [this] {
        // A timeout arriving after close changes nothing.
        if (!m_shown) return;
        m_controlsVisible = false;
        Q_EMIT changed();
    });
    connect(&m_stall, &StallWatch::changed, this, &PlayerSession::changed);
    // A stream that stalls past the watch's limit ends in giveUpStalled.
    connect(&m_stall, &StallWatch::gaveUp, this, &PlayerSession::giveUpStalled);
}

PlayerSession::~PlayerSession() {
    close();
}

void PlayerSession::start(ChannelItem item, QList<ChannelItem> list, MediaEngine* engine,
                          VideoSurface* surface) {
    if (m_shown || m_engine) return;  // a session plays one screen's life
    m_current = std::move(item);
    m_list = std::move(list);
    m_shown = true;
    // Without a handed-in engine the factory builds one; if it throws, the sanitized message
    // becomes the error and no engine exists, so later actions do nothing.
    if (!engine) {
        try {
            m_ownedEngine = m_engineFactory();
        } catch (const std::exception& failure) {
            m_loading = false;
            m_error = sanitizeErrorMessage(QString::fromUtf8(failure.what()));
            Q_EMIT changed();
            return;
        }
        m_engine = m_ownedEngine.get();
        m_ownsPlayer = true;
    } else {
        m_engine = engine;
        m_ownsPlayer = false;
    }
    if (surface) {
        m_surface = surface;
    } else {
        // With no surface factory the surface stays null and is not marked owned, so close never
        // deletes it.
        m_surface = m_surfaceFactory ? m_surfaceFactory(m_engine) : nullptr;
        m_ownsSurface = bool(m_surface);
    }
    requestPlatformModes();
    m_wakeLock.acquire();
    Q_EMIT changed();
    // The task is not awaited: start returns at the coroutine's first suspension, and the rest
    // runs later.
    configureAndStart();
}

// Only Error exceptions from parsing are caught here; they are logged, and the session stays
// unstarted.
void PlayerSession::start(const QVariantMap& entry, const QVariantList& entries, QObject* engine,
                          QQuickItem* surface) {
    QList<ChannelItem> list;
    try {
        for (const QVariant& value : entries) list.append(ChannelItem::fromJson(value.toMap()));
        start(ChannelItem::fromJson(entry), std::move(list), qobject_cast<MediaEngine*>(engine),
              qobject_cast<VideoSurface*>(surface));
    } catch (const Error& failure) {
        std::fprintf(stderr, "player: %s\n", failure.what());
    }
}

QCoro::Task<void> PlayerSession::configureAndStart() {
    QPointer<PlayerSession> self(this);
    if (m_ownsPlayer) {
        // Tuning applies only to an engine this session created; a borrowed engine keeps its
        // owner's settings.
        for (const auto& [name, value] : fullPlayerTuning()) {
            QString propertyName = QString::fromLatin1(name);
            QString propertyValue = QString::fromLatin1(value);
            try {
                co_await m_engine->setEngineProperty(std::move(propertyName),
                                                     std::move(propertyValue));
            } catch (const std::exception& failure) {
                // A setting this engine version does not know must not keep the stream from
                // playing; the rest of the tuning still applies.
                std::fprintf(stderr, "player: %s\n", failure.what());
            }
            // After each await the session may be gone or closed, and both end the setup.
            if (!self || !m_shown) co_return;
        }
    }
    if (!m_shown) co_return;
    subscribe();
    if (m_ownsPlayer) {
        // load takes the entry by value, so a copy keeps m_current intact.
        ChannelItem item = m_current;
        co_await load(std::move(item));
        if (!self) co_return;
    } else {
        // A borrowed engine is already playing, so its state is copied instead of waiting for
        // signals that may not come.
        copyEngineState();
        m_loading = false;
        Q_EMIT changed();
        touchWatched(m_current.id);
    }
    if (m_shown) showControlsTemporarily();
}

void PlayerSession::subscribe() {
    MediaEngine* engine = m_engine;
    if (!engine) return;
    // The connections are kept so close() can cut every one of them.
    m_subscriptions = {
        connect(engine, &MediaEngine::trackListsChanged, this,
                [this](const QList<MediaTrack>& audio, const QList<MediaTrack>& subtitles) {
                    if (!m_shown) return;
                    m_audioTracks = audio;
                    m_subtitleTracks = subtitles;
                    Q_EMIT changed();
                }),
        connect(engine, &MediaEngine::playingChanged, this,
                [this](bool playing) {
                    if (!m_shown) return;
                    m_playing = playing;
                    updateStallWatch();
                    Q_EMIT changed();
                }),
        connect(engine, &MediaEngine::durationChanged, this,
                [this](std::chrono::milliseconds duration) {
                    if (!m_shown) return;
                    m_duration = duration;
                    Q_EMIT changed();
                }),
        connect(engine, &MediaEngine::widthChanged, this,
                [this](std::optional<int> width) {
                    if (!m_shown) return;
                    m_width = width;
                    Q_EMIT changed();
                }),
        connect(engine, &MediaEngine::heightChanged, this,
                [this](std::optional<int> height) {
                    if (!m_shown) return;
                    m_height = height;
                    Q_EMIT changed();
                }),
        connect(engine, &MediaEngine::positionChanged, this,
                [this](std::chrono::milliseconds position) {
                    if (!m_shown) return;
                    // Only a position that actually moved counts as progress for the stall watch;
                    // the same position repeated does not.
                    if (position != m_position) m_stall.progressed();
                    m_position = position;
                    Q_EMIT changed();
                    persistProgress(position);
                }),
        connect(engine, &MediaEngine::errorOccurred, this,
                [this](const QString& text) {
                    if (!m_shown) return;
                    m_loading = false;
                    // A non-empty error also stops the stall watch through updateStallWatch.
                    m_error = sanitizeErrorMessage(text);
                    updateStallWatch();
                    Q_EMIT changed();
                }),
        connect(engine, &MediaEngine::bufferingChanged, this,
                [this](bool buffering) {
                    if (!m_shown) return;
                    m_buffering = buffering;
                    Q_EMIT changed();
                }),
    };
}

void PlayerSession::copyEngineState() {
    // Copies a snapshot from the borrowed engine so the screen starts with its tracks, chosen
    // tracks, position and size.
    const MediaEngineState state = m_engine->state();
    m_audioTracks = state.audioTracks;
    m_subtitleTracks = state.subtitleTracks;
    m_audioTrack = state.audioTrack;
    m_subtitleTrack = state.subtitleTrack;
    m_playing = state.playing;
    m_position = state.position;
    m_duration = state.duration;
    m_width = state.width;
    m_height = state.height;
    m_buffering = state.buffering;
    updateStallWatch();
}

ChannelItem PlayerSession::close() {
    // A second close returns the same entry and repeats nothing.
    if (!m_shown) return m_current;
    // Clearing m_shown first makes every handler and action ignore anything that still arrives
    // during teardown.
    m_shown = false;
    saveFinalProgress();
    m_controlsTimer.stop();
    m_stall.setWaiting(false);
    for (QMetaObject::Connection& subscription : m_subscriptions) disconnect(subscription);
    requestPlatformModes();
    m_wakeLock.release();
    // Disposal runs on after this returns, since the coroutine owns the engine now.
    if (m_ownsPlayer && m_ownedEngine) disposeAndDelete(std::move(m_ownedEngine));
    // A borrowed engine keeps playing for its owner, who also keeps its surface.
    if (m_ownsSurface && m_surface) m_surface->deleteLater();
    // Both pointers are cleared, so actions after close find no engine.
    m_engine = nullptr;
    m_surface = nullptr;
    Q_EMIT changed();
    return m_current;
}

QVariantMap PlayerSession::closeSession() {
    return toVariantMap(close().toJson());
}

void PlayerSession::retry() {
    // Retrying reloads the current entry from the start of its load.
    if (!m_shown) return;
    ChannelItem item = m_current;
    load(std::move(item));
}

void PlayerSession::requestPlatformModes() {
    // Landscape orientation and an immersive system-UI mode mean nothing to a desktop window.
}

void PlayerSession::togglePlayback() {
    if (m_engine) m_engine->playOrPause();
}

void PlayerSession::setPaused(bool paused) {
    // Pauses through the engine's "pause" property with "yes" or "no" rather than toggling, so
    // repeating the call has no further effect.
    if (m_engine)
        m_engine->issueEngineProperty(QStringLiteral("pause"),
                                      paused ? QStringLiteral("yes") : QStringLiteral("no"));
}

void PlayerSession::seekTo(qint64 positionMs) {
    if (!m_engine) return;
    m_engine->seek(std::chrono::milliseconds(positionMs));
}

void PlayerSession::chooseAudioTrack(const QString& id) {
    if (!m_shown) return;
    // The choice is recorded even without an engine, so the picker still reflects it.
    m_audioTrack = id;
    if (m_engine) m_engine->setAudioTrack(id);
    Q_EMIT changed();
}

void PlayerSession::chooseSubtitleTrack(const QString& id) {
    if (!m_shown) return;
    m_subtitleTrack = id;
    if (m_engine) m_engine->setSubtitleTrack(id);
    Q_EMIT changed();
}

void PlayerSession::showControlsTemporarily() {
    if (!m_shown) return;
    m_controlsVisible = true;
    m_controlsTimer.start();
    Q_EMIT changed();
}

void PlayerSession::updateStallWatch() {
    // The watch waits only while open, error-free, and opening or playing: a paused stream that is
    // not opening never triggers a give-up.
    m_stall.setWaiting(m_shown && m_error.isEmpty() && (m_opening || m_playing));
}

QString PlayerSession::reconnectText() const {
    if (!m_stall.isReconnecting()) return {};
    return QStringLiteral("Reconnecting… %1 s").arg(m_stall.stalledSeconds());
}

void PlayerSession::giveUpStalled() {
    if (!m_shown) return;
    ++m_loadGeneration;  // a load still waiting for the stream ends silently
    m_opening = false;
    m_loading = false;
    m_buffering = false;
    // The limit is shown in whole seconds, truncated toward zero.
    m_error = QStringLiteral("Nothing arrived from the stream for %1 seconds.")
                  .arg(std::chrono::duration_cast<std::chrono::seconds>(m_stall.giveUpAfter())
                           .count());
    // An own engine stops trying; a borrowed one belongs to the preview, which decides itself.
    if (m_ownsPlayer && m_engine) m_engine->stop();
    // The error is now set, so this stops the watch.
    updateStallWatch();
    Q_EMIT changed();
}

QString PlayerSession::formatDuration(std::chrono::milliseconds duration) {
    // Negative durations show as zero; 3725000 ms becomes 3725 s and shows as "1:02:05", while
    // 65000 ms shows as "01:05", minutes padded even without hours.
    const qint64 totalSeconds = std::max<qint64>(0, duration.count() / 1000);
    const qint64 hours = totalSeconds / 3600;
    const QString minutes =
        QStringLiteral("%1").arg(totalSeconds / 60 % 60, 2, 10, QLatin1Char('0'));
    const QString seconds = QStringLiteral("%1").arg(totalSeconds % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0) return minutes + QLatin1Char(':') + seconds;
    return QString::number(hours) + QLatin1Char(':') + minutes + QLatin1Char(':') + seconds;
}

// Takes a plain millisecond count for callers that have no chrono type.
QString PlayerSession::formatDurationMs(qint64 durationMs) {
    return formatDuration(std::chrono::milliseconds(durationMs));
}

QVariantMap PlayerSession::currentMap() const {
    // The entry, audio tracks and subtitle tracks are converted on each call into map forms for
    // QML.
    return toVariantMap(m_current.toJson());
}
QVariantList PlayerSession::audioTrackList() const {
    return trackList(m_audioTracks);
}
QVariantList PlayerSession::subtitleTrackList() const {
    return trackList(m_subtitleTracks);
}
QQuickItem* PlayerSession::surfaceItem() const {
    return m_surface;
}

}  // namespace stellacast
