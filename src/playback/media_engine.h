#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

struct mpv_event_property;
struct mpv_event_end_file;

namespace stellacast {

class MpvCore;
class MpvRequests;

// One awaited answer of the engine: finished once, with a failure text or without.
struct Completion {
    QPromise<void> promise;
    std::optional<QString> failure;
};

// How an engine is created. Options are applied before the engine starts.
struct MediaEngineConfiguration {
    // Demuxer buffer, applied as "demuxer-max-bytes" and "demuxer-max-back-bytes".
    qint64 bufferSize = 32 * 1024 * 1024;
    QString logLevel = QStringLiteral("error");
    QStringList protocolWhitelist = {
        QStringLiteral("udp"),  QStringLiteral("rtp"),   QStringLiteral("tcp"),
        QStringLiteral("tls"),  QStringLiteral("data"),  QStringLiteral("file"),
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("crypto")};
    // Further start options, applied last (for example vo=null / ao=null where nothing is shown
    // or heard).
    QList<std::pair<QString, QString>> extraOptions;
};

struct MediaTrack {
    QString id;  // "auto", "no", or the engine's track number
    std::optional<QString> title;
    std::optional<QString> language;
    friend bool operator==(const MediaTrack&, const MediaTrack&) = default;
};

struct MediaEngineState {
    QList<MediaTrack> audioTracks;     // "auto" and "no" first
    QList<MediaTrack> subtitleTracks;  // "auto" and "no" first
    QString audioTrack = QStringLiteral("auto");
    QString subtitleTrack = QStringLiteral("no");
    bool playing = false;
    std::chrono::milliseconds position{0};
    std::chrono::milliseconds duration{0};
    std::optional<int> width;
    std::optional<int> height;
    bool buffering = false;
};

// One libmpv player. All calls and signals happen on the thread that created it (the event
// loop); mpv's own threads only ever queue a wake-up call to it.
class MediaEngine : public QObject {
    Q_OBJECT
public:
    // Throws Error when libmpv cannot create or start a player.
    explicit MediaEngine(MediaEngineConfiguration configuration = {}, QObject* parent = nullptr);
    ~MediaEngine() override;

    // Sets an engine property by name, value as text; resolves once the engine has applied it,
    // throws Error when it refuses.
    QCoro::Task<void> setEngineProperty(QString name, QString value);
    // The same without waiting for the answer (a refusal is written to stderr).
    void issueEngineProperty(const QString& name, const QString& value);
    // Reads an engine property as text; throws Error when the engine has no such property.
    QCoro::Task<QString> engineProperty(QString name);

    // Opens a media and starts playing it. Resolves when the media has loaded, throws Error when
    // it cannot be opened (or is replaced by a newer open first). When a video surface is bound
    // to this engine, waits until that surface has attached itself before opening.
    QCoro::Task<void> open(QString url, QHash<QString, QString> httpHeaders = {});
    QCoro::Task<void> seek(std::chrono::milliseconds position);
    void play();
    void playOrPause();
    void setAudioTrack(const QString& id);
    void setSubtitleTrack(const QString& id);
    // Stops the current stream (an open in progress fails); the engine stays usable.
    void stop();
    // Stops playback and lets go of the player; the engine does nothing afterwards.
    QCoro::Task<void> dispose();
    bool isDisposed() const { return !m_core; }

    MediaEngineState state() const { return m_state; }

    // For the video surface: the player it draws. Empty after dispose.
    std::shared_ptr<MpvCore> core() const { return m_core; }
    // A surface created for this engine binds it; opening then waits for attachSurface().
    void bindSurface();
    // A bound surface that goes away before it could draw: opens waiting for it fail.
    void releaseSurface();
    bool hasAttachedSurface() const { return m_surfaceAttached; }
    // Called by the surface once it can draw: selects the drawing video output, the default
    // hardware decoding and the subtitle appearance, then lets waiting opens go on.
    void attachSurface();

Q_SIGNALS:
    void trackListsChanged(const QList<MediaTrack>& audio, const QList<MediaTrack>& subtitles);
    void playingChanged(bool playing);
    void durationChanged(std::chrono::milliseconds duration);
    void widthChanged(std::optional<int> width);
    void heightChanged(std::optional<int> height);
    void positionChanged(std::chrono::milliseconds position);
    void errorOccurred(const QString& text);
    void bufferingChanged(bool buffering);
    // Playback (re)starts with a decoded picture: after an open or a seek.
    void playbackStarted();
    void surfaceAttached();
    void disposed();

private:
    void drainEvents();
    void handlePropertyChange(uint64_t property, const mpv_event_property* change);
    void handleEndFile(const mpv_event_end_file* end);
    void handleFileLoaded();
    void updatePlaying();
    void failWaiters();

    std::shared_ptr<MpvCore> m_core;
    std::unique_ptr<MpvRequests> m_requests;
    QStringList m_whitelist;
    MediaEngineState m_state;
    bool m_paused = false;
    bool m_fileLoaded = false;
    bool m_surfaceBound = false;
    bool m_surfaceAttached = false;
    bool m_hwdecChosen = false;  // a caller set "hwdec" itself: attaching keeps its choice
    // The open in progress: its number (answers of older opens are ignored) and its playlist
    // entry in the engine.
    quint64 m_openSerial = 0;
    std::shared_ptr<Completion> m_openPromise;
    std::optional<int64_t> m_openEntry;
    std::optional<int64_t> m_startedEntry;
    std::optional<int64_t> m_loadedEntry;
    QList<std::shared_ptr<Completion>> m_attachWaiters;
    QString m_lastErrorLog;  // the engine's latest error line: the most telling failure text
    bool m_pictureShown = false;  // the current stream has shown a picture
};

}  // namespace stellacast
