#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "data/models/channel.h"
#include "playback/media_engine.h"
#include "playback/screen_wake_lock.h"
#include "playback/video_surface.h"
#include "presentation/screens/player/stall_watch.h"
#include "presentation/services/dialogs.h"

namespace stellacast {

class AppContainer;
class AppPreferencesService;
class LocalDatabaseService;

// What a player session reaches outside itself.
struct PlayerSessionServices {
    // Kept by the state container for the whole run, which outlives every screen.
    LocalDatabaseService* database = nullptr;
    AppPreferencesService* preferences = nullptr;
    // Provided by the window, which can close while a session still waits: checked at use, and
    // a question that can no longer be asked counts as dismissed.
    QPointer<Dialogs> dialogs;
};

// The full player's playback logic: plays one entry on its own engine or on one borrowed from
// the live preview, offers to resume, mirrors the engine's state for the player screen and
// writes the watch history. The screen binds to its properties and calls its operations; the
// session never touches the screen itself.
class PlayerSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap current READ currentMap NOTIFY changed)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    Q_PROPERTY(QVariantList audioTracks READ audioTrackList NOTIFY changed)
    Q_PROPERTY(QVariantList subtitleTracks READ subtitleTrackList NOTIFY changed)
    Q_PROPERTY(QString audioTrack READ audioTrack NOTIFY changed)
    Q_PROPERTY(QString subtitleTrack READ subtitleTrack NOTIFY changed)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY changed)
    Q_PROPERTY(qint64 position READ positionMs NOTIFY changed)
    Q_PROPERTY(qint64 duration READ durationMs NOTIFY changed)
    Q_PROPERTY(QVariant videoWidth READ videoWidth NOTIFY changed)    // null while unknown
    Q_PROPERTY(QVariant videoHeight READ videoHeight NOTIFY changed)  // null while unknown
    Q_PROPERTY(QQuickItem* surface READ surfaceItem NOTIFY changed)
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(bool reconnecting READ isReconnecting NOTIFY changed)
    Q_PROPERTY(QString reconnectText READ reconnectText NOTIFY changed)

public:
    using EngineFactory = std::function<std::unique_ptr<MediaEngine>()>;
    using SurfaceFactory = std::function<VideoSurface*(MediaEngine*)>;
    using Clock = std::function<QDateTime()>;

    static constexpr std::chrono::milliseconds kResumeQuestionAbove{10000};
    static constexpr std::chrono::milliseconds kProgressInterval{5000};
    static constexpr std::chrono::milliseconds kControlsVisibleFor{4000};

    explicit PlayerSession(QObject* parent = nullptr);
    ~PlayerSession() override;  // closes

    void setServices(PlayerSessionServices services) { m_services = std::move(services); }
    // For QML: takes the services from the application's state container.
    Q_INVOKABLE void useContainer(stellacast::AppContainer* container);
    // Replace how an own engine and surface are made (tests run engines without a picture).
    void setEngineFactory(EngineFactory factory) { m_engineFactory = std::move(factory); }
    void setSurfaceFactory(SurfaceFactory factory) { m_surfaceFactory = std::move(factory); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Starts playing `item`, picked from `list`, on a new engine of its own, or on `engine`
    // (with the `surface` drawing it) when one is handed over: a borrowed engine is neither
    // configured, reopened nor disposed here.
    void start(ChannelItem item, QList<ChannelItem> list, MediaEngine* engine = nullptr,
               VideoSurface* surface = nullptr);
    Q_INVOKABLE void start(const QVariantMap& entry, const QVariantList& entries,
                           QObject* engine = nullptr, QQuickItem* surface = nullptr);
    // Loads an entry on this session's engine (Retry, channel switching). A newer load makes
    // every older one give up at its next step.
    QCoro::Task<void> load(ChannelItem item);
    Q_INVOKABLE void retry();
    // Ends the session and hands back the entry being played.
    ChannelItem close();
    Q_INVOKABLE QVariantMap closeSession();

    // Pass-throughs to the engine for the player's controls.
    Q_INVOKABLE void togglePlayback();
    void setPaused(bool paused);
    Q_INVOKABLE void seekTo(qint64 positionMs);
    Q_INVOKABLE void chooseAudioTrack(const QString& id);
    Q_INVOKABLE void chooseSubtitleTrack(const QString& id);
    Q_INVOKABLE void showControlsTemporarily();

    // "mm:ss" below one hour, "h:mm:ss" from one hour on.
    static QString formatDuration(std::chrono::milliseconds duration);
    Q_INVOKABLE static QString formatDurationMs(qint64 durationMs);

    const ChannelItem& current() const { return m_current; }
    const QList<ChannelItem>& entries() const { return m_list; }
    MediaEngine* engine() const { return m_engine; }
    VideoSurface* surface() const { return m_surface; }
    bool ownsEngine() const { return m_ownsPlayer; }
    bool isOpen() const { return m_shown; }
    bool isLoading() const { return m_loading; }
    bool isBuffering() const { return m_buffering; }
    QString errorText() const { return m_error; }
    bool controlsVisible() const { return m_controlsVisible; }
    QList<MediaTrack> audioTracks() const { return m_audioTracks; }
    QList<MediaTrack> subtitleTracks() const { return m_subtitleTracks; }
    QString audioTrack() const { return m_audioTrack; }
    QString subtitleTrack() const { return m_subtitleTrack; }
    bool isPlaying() const { return m_playing; }
    std::chrono::milliseconds position() const { return m_position; }
    std::chrono::milliseconds duration() const { return m_duration; }
    std::optional<int> width() const { return m_width; }
    std::optional<int> height() const { return m_height; }
    int loadGeneration() const { return m_loadGeneration; }
    // Loads that have not ended yet, overtaken ones included; none left means no load can still
    // open, seek or ask anything.
    int runningLoads() const { return m_runningLoads; }
    // Watch-history writes started and not yet answered by the store.
    int historyWritesInFlight() const { return m_historyWritesInFlight; }
    bool holdsWakeLock() const { return m_wakeLock.isHeld(); }
    // A stream that should move but has not for a while: "Reconnecting…" with the seconds
    // waited; after the watch's last limit the offline view takes over.
    bool isReconnecting() const { return m_stall.isReconnecting(); }
    QString reconnectText() const;
    StallWatch& stallWatch() { return m_stall; }

Q_SIGNALS:
    void changed();
    // A watch-history write was answered: stored, or refused (reported on stderr, never shown).
    void historyWriteEnded(bool written);

private:
    QCoro::Task<void> configureAndStart();
    void subscribe();
    void copyEngineState();
    void persistProgress(std::chrono::milliseconds position);
    void saveFinalProgress();
    QCoro::Task<bool> confirmContinueWatching(ChannelItem item, std::chrono::milliseconds position);
    void applyScaling();
    void requestPlatformModes();
    void touchWatched(const QString& id);
    void updateStallWatch();
    void giveUpStalled();
    QCoro::Task<void> writeHistory(QCoro::Task<void> write);

    QVariantMap currentMap() const;
    QVariantList audioTrackList() const;
    QVariantList subtitleTrackList() const;
    qint64 positionMs() const { return m_position.count(); }
    qint64 durationMs() const { return m_duration.count(); }
    QVariant videoWidth() const { return m_width ? QVariant(*m_width) : QVariant(); }
    QVariant videoHeight() const { return m_height ? QVariant(*m_height) : QVariant(); }
    QQuickItem* surfaceItem() const;

    PlayerSessionServices m_services;
    EngineFactory m_engineFactory;
    SurfaceFactory m_surfaceFactory;
    Clock m_clock;

    ChannelItem m_current;
    QList<ChannelItem> m_list;
    QPointer<MediaEngine> m_engine;
    std::unique_ptr<MediaEngine> m_ownedEngine;
    QPointer<VideoSurface> m_surface;
    bool m_ownsSurface = false;
    bool m_ownsPlayer = false;
    bool m_shown = false;

    bool m_loading = true;
    bool m_buffering = false;
    QString m_error;
    bool m_controlsVisible = true;
    QTimer m_controlsTimer;
    QList<MediaTrack> m_subtitleTracks;
    QString m_subtitleTrack = QStringLiteral("no");
    QList<MediaTrack> m_audioTracks;
    QString m_audioTrack = QStringLiteral("auto");
    bool m_playing = false;
    std::chrono::milliseconds m_position{0};
    std::chrono::milliseconds m_duration{0};
    std::optional<int> m_width;
    std::optional<int> m_height;
    // The epoch, so that the first position report is saved at once.
    QDateTime m_lastProgressSave = QDateTime::fromMSecsSinceEpoch(0);
    std::optional<std::chrono::milliseconds> m_savedPosition;  // the last position written
    int m_loadGeneration = 0;
    int m_runningLoads = 0;
    int m_historyWritesInFlight = 0;
    std::array<QMetaObject::Connection, 8> m_subscriptions;
    ScreenWakeLock m_wakeLock;
    bool m_opening = false;  // a load has asked the engine to open and waits for the picture
    StallWatch m_stall;
};

}  // namespace stellacast
