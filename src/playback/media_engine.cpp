/*
 * Wraps one libmpv player as a Qt object whose calls run on the creating thread. The constructor
 * sets start options, starts the player, observes seven properties and installs a wake-up callback
 * that queues drainEvents on that thread. Each awaited call registers a callback in m_requests
 * under an id, issues the asynchronous libmpv call and awaits a Completion; the reply event
 * completes the id, and a call refused at once is completed on the spot. open() coordinates with
 * the surface calls through m_surfaceBound, m_surfaceAttached and m_attachWaiters, and with stop()
 * through m_openSerial. dispose() and the destructor detach the callback, fail everything pending
 * and stop playback.
 */
#include "playback/media_engine.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QPointer>
#include <QPromise>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <functional>

#include "core/utils/error.h"
#include "playback/media_engine_internal.h"
#include "playback/mpv_core.h"
#include "playback/mpv_track_list.h"
#include "playback/subtitle_appearance.h"

namespace stellacast {

using namespace engine_detail;

namespace {

// Hardware decoders need a GPU's render node; without one, mpv's interop probing only costs
// time and prints noise.
bool hasGpuRenderNode() {
    // QDir::System is needed because device nodes are not regular files; with no /dev/dri
    // directory the list is empty and the result is false.
    return !QDir(QStringLiteral("/dev/dri"))
                .entryList({QStringLiteral("renderD*")}, QDir::System)
                .isEmpty();
}

void setOption(mpv_handle* handle, const QString& name, const QString& value) {
    const int error =
        mpv_set_option_string(handle, name.toUtf8().constData(), value.toUtf8().constData());
    // Any negative libmpv code throws, so one rejected option aborts the constructor before the
    // player starts.
    if (error < 0)
        throw Error(QStringLiteral("The player rejected the option %1: %2")
                        .arg(name, QString::fromUtf8(mpv_error_string(error))));
}

// A list of "Name: value" header lines, passed as a node so that commas and other separators
// inside a value stay part of it.
int setHeaderFields(mpv_handle* handle, const QHash<QString, QString>& headers) {
    QList<QByteArray> lines;
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        QString line = it.key() + QStringLiteral(": ") + it.value();
        // Example: a value "a\r\nX-Other: b" becomes "aX-Other: b", one line that cannot inject a
        // second header.
        line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));  // one header per line
        lines.append(line.toUtf8());
    }
    // The nodes borrow the bytes held in `lines`, which stay alive until mpv_set_property returns.
    std::vector<mpv_node> values(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        values[i].format = MPV_FORMAT_STRING;
        values[i].u.string = const_cast<char*>(lines[i].constData());
    }
    // A null key array makes this a plain array rather than a map.
    mpv_node_list list{int(values.size()), values.data(), nullptr};
    mpv_node node;
    node.format = MPV_FORMAT_NODE_ARRAY;
    node.u.list = &list;
    // An empty hash sets an empty list, so headers of an earlier open do not carry over; open()
    // treats a negative result as a refusal.
    return mpv_set_property(handle, "http-header-fields", MPV_FORMAT_NODE, &node);
}

// Only the schemes the configuration allows may be opened, so a playlist entry cannot point
// the engine at its special sources (lavfi://, edl://, fd:// and the like).
bool schemeAllowed(const QString& url, const QStringList& whitelist) {
    const QUrl parsed(url);
    QString scheme = parsed.scheme().toLower();
    // A scheme-less absolute path such as "/media/a.ts" counts as "file"; a relative path keeps an
    // empty scheme and is refused.
    if (scheme.isEmpty() && url.startsWith(QLatin1Char('/'))) scheme = QStringLiteral("file");
    if (scheme.isEmpty()) return false;
    // Compound schemes must have every part allowed: "rtp+udp" needs both "rtp" and "udp" in the
    // whitelist.
    const QStringList parts = scheme.split(QLatin1Char('+'));
    for (const QString& part : parts)
        if (!whitelist.contains(part)) return false;
    return true;
}

// libmpv routes FFmpeg's messages through the player that started first; once that player is
// gone it prints every FFmpeg message, verbose ones included, straight to stderr, and those name
// stream addresses with account names and passwords in them. One idle player kept for the whole
// run stays that route, and it shows nothing (no terminal, no log requests).
void keepLibavLogsInside() {
    // A function-local static is created once, on the first engine's construction, and never
    // destroyed; if creation or start fails it stays null and is not retried.
    static mpv_handle* const anchor = [] {
        mpv_handle* handle = mpv_create();
        if (!handle) return handle;
        mpv_set_option_string(handle, "config", "no");
        mpv_set_option_string(handle, "terminal", "no");
        mpv_set_option_string(handle, "load-scripts", "no");
        mpv_set_option_string(handle, "idle", "yes");
        if (mpv_initialize(handle) < 0) {
            mpv_terminate_destroy(handle);
            return static_cast<mpv_handle*>(nullptr);
        }
        return handle;
    }();
    // The call's effect is the static initialisation above; the variable itself is never read.
    Q_UNUSED(anchor);
}

}  // namespace

MediaEngine::MediaEngine(MediaEngineConfiguration configuration, QObject* parent)
    : QObject(parent), m_requests(std::make_unique<MpvRequests>()) {
    // Runs before this engine's own mpv_create so that the anchor is the first player.
    keepLibavLogsInside();
    mpv_handle* handle = mpv_create();
    if (!handle) throw Error(QStringLiteral("The media engine could not be created."));
    m_core = std::make_shared<MpvCore>(handle);
    m_whitelist = configuration.protocolWhitelist;

    // No user configuration files are read, so only the options below shape the player.
    setOption(handle, QStringLiteral("config"), QStringLiteral("no"));
    setOption(handle, QStringLiteral("ytdl"), QStringLiteral("no"));
    setOption(handle, QStringLiteral("terminal"), QStringLiteral("no"));
    setOption(handle, QStringLiteral("input-default-bindings"), QStringLiteral("no"));
    // No on-screen controller, no bundled scripts: the application draws its own controls.
    setOption(handle, QStringLiteral("osc"), QStringLiteral("no"));
    setOption(handle, QStringLiteral("load-scripts"), QStringLiteral("no"));
    // Until a surface attaches, an engine never opens a window of its own.
    setOption(handle, QStringLiteral("vo"), QStringLiteral("null"));
    if (!hasGpuRenderNode())
        setOption(handle, QStringLiteral("gpu-hwdec-interop"), QStringLiteral("no"));
    // Both limits take the same size: the default 32 * 1024 * 1024 gives "33554432".
    const QString bytes = QString::number(configuration.bufferSize);
    setOption(handle, QStringLiteral("demuxer-max-bytes"), bytes);
    setOption(handle, QStringLiteral("demuxer-max-back-bytes"), bytes);
    {
        // Nested opens (HLS segments, keys) are held to the allowed protocols too.
        const QByteArray protocols =
            configuration.protocolWhitelist.join(QLatin1Char(',')).toUtf8();
        // Builds a one-entry map protocol_whitelist →
        // "udp,rtp,tcp,tls,data,file,http,https,crypto" (with the defaults); `protocols` must
        // outlive the mpv_set_option call.
        const char* key = "protocol_whitelist";
        mpv_node value;
        value.format = MPV_FORMAT_STRING;
        value.u.string = const_cast<char*>(protocols.constData());
        char* keys[] = {const_cast<char*>(key)};
        mpv_node_list list{1, &value, keys};
        mpv_node map;
        map.format = MPV_FORMAT_NODE_MAP;
        map.u.list = &list;
        if (mpv_set_option(handle, "demuxer-lavf-o", MPV_FORMAT_NODE, &map) < 0)
            throw Error(QStringLiteral("The player rejected the protocol whitelist."));
    }
    // Applied last, so an extra option with the same name overrides one set above.
    for (const auto& [name, value] : configuration.extraOptions) setOption(handle, name, value);

    // Options must all be set before this point; after it, changes go through properties.
    if (mpv_initialize(handle) < 0)
        throw Error(QStringLiteral("The media engine could not be started."));
    // Messages at or above this level arrive as log events; drainEvents prints them and keeps
    // error lines as failure text.
    mpv_request_log_messages(handle, configuration.logLevel.toUtf8().constData());

    // The ids kTrackList and the rest come back as reply_userdata, which handlePropertyChange
    // switches on.
    mpv_observe_property(handle, kTrackList, "track-list", MPV_FORMAT_NODE);
    mpv_observe_property(handle, kPause, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(handle, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle, kWidth, "width", MPV_FORMAT_INT64);
    mpv_observe_property(handle, kHeight, "height", MPV_FORMAT_INT64);
    mpv_observe_property(handle, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(handle, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);

    // Until the first track-list event, both lists hold only the pseudo tracks.
    m_state.audioTracks = pseudoTracks();
    m_state.subtitleTracks = pseudoTracks();

    // mpv calls this from its own threads: it only queues a drain on the engine's thread.
    mpv_set_wakeup_callback(
        handle,
        [](void* engine) {
            // The engine is the context object, so the lambda runs on the engine's thread; several
            // wake-ups may queue several drains, and surplus ones find no event and return.
            QMetaObject::invokeMethod(
                static_cast<MediaEngine*>(engine),
                [engine] { static_cast<MediaEngine*>(engine)->drainEvents(); },
                Qt::QueuedConnection);
        },
        this);
}

MediaEngine::~MediaEngine() {
    // After dispose() there is no player left to tear down.
    if (!m_core) return;
    // Detached first, so no further drains are queued while the engine is being destroyed.
    mpv_set_wakeup_callback(m_core->handle(), nullptr, nullptr);
    m_requests->failAll();
    failWaiters();
    // Synchronous stop; the player itself is let go when m_core is destroyed, later still if a
    // surface holds core().
    mpv_command_string(m_core->handle(), "stop");
}

QCoro::Task<void> MediaEngine::setEngineProperty(QString name, QString value) {
    if (!m_core) throw Error(kClosedMessage);
    // Recorded before the write, so attachSurface leaves the caller's decoder choice alone.
    if (name == QLatin1String("hwdec")) m_hwdecChosen = true;
    auto promise = startedPromise();
    const uint64_t id = m_requests->add([promise, name](int error, const mpv_node*) {
        if (error < 0)
            fail(*promise,
                 describeFailure(QStringLiteral("Setting ") + name + QStringLiteral(" failed"),
                                 error));
        else
            succeed(*promise);
    });
    const QByteArray utf8 = value.toUtf8();
    const char* text = utf8.constData();
    const int error = mpv_set_property_async(m_core->handle(), id, name.toUtf8().constData(),
                                             MPV_FORMAT_STRING, &text);
    // A call refused at once produces no reply event, so the request is completed here with that
    // error and the await still ends.
    if (error < 0) m_requests->complete(id, error, nullptr);
    co_await completed(std::move(promise));
}

void MediaEngine::issueEngineProperty(const QString& name, const QString& value) {
    if (!m_core) return;
    if (name == QLatin1String("hwdec")) m_hwdecChosen = true;
    const uint64_t id = m_requests->add([name](int error, const mpv_node*) {
        // Errors are only printed, and MPV_ERROR_UNINITIALIZED is not; nobody awaits this call.
        if (error < 0 && error != MPV_ERROR_UNINITIALIZED)
            std::fprintf(stderr, "media engine: setting %s failed: %s\n", qPrintable(name),
                         mpv_error_string(error));
    });
    const QByteArray utf8 = value.toUtf8();
    const char* text = utf8.constData();
    const int error = mpv_set_property_async(m_core->handle(), id, name.toUtf8().constData(),
                                             MPV_FORMAT_STRING, &text);
    if (error < 0) m_requests->complete(id, error, nullptr);
}

QCoro::Task<QString> MediaEngine::engineProperty(QString name) {
    if (!m_core) throw Error(kClosedMessage);
    auto promise = startedPromise();
    // Shared with the callback, which fills it before the promise resolves; a non-string reply
    // leaves it empty.
    auto value = std::make_shared<QString>();
    const uint64_t id = m_requests->add([promise, value, name](int error, const mpv_node* result) {
        if (error < 0) {
            fail(*promise,
                 describeFailure(QStringLiteral("Reading ") + name + QStringLiteral(" failed"),
                                 error));
            return;
        }
        if (result && result->format == MPV_FORMAT_STRING)
            *value = QString::fromUtf8(result->u.string);
        succeed(*promise);
    });
    const int error =
        mpv_get_property_async(m_core->handle(), id, name.toUtf8().constData(), MPV_FORMAT_STRING);
    if (error < 0) m_requests->complete(id, error, nullptr);
    co_await completed(std::move(promise));
    co_return *value;
}

QCoro::Task<void> MediaEngine::open(QString url, QHash<QString, QString> httpHeaders) {
    if (!m_core) throw Error(kClosedMessage);
    // Checked before any state changes, so a refused address leaves an open in progress untouched.
    if (!schemeAllowed(url, m_whitelist))
        throw Error(QStringLiteral("This kind of stream address is not supported."));
    QPointer<MediaEngine> self(this);
    // Each open takes a new number; replies and resumptions carrying an older number give up.
    const quint64 serial = ++m_openSerial;
    if (m_openPromise) fail(*std::exchange(m_openPromise, nullptr), kReplacedMessage);

    // A bound surface that has not attached yet: the open waits until attachSurface succeeds the
    // waiter, or releaseSurface or a teardown fails it.
    if (m_surfaceBound && !m_surfaceAttached) {
        auto attached = startedPromise();
        m_attachWaiters.append(attached);
        co_await completed(std::move(attached));
        if (!self || !m_core) throw Error(kClosedMessage);
    }
    // Example: open A (serial 1) waits for the surface, open B makes it 2; when A resumes, 1 ≠ 2
    // and A throws the replaced message.
    if (serial != m_openSerial) throw Error(kReplacedMessage);

    mpv_handle* handle = m_core->handle();
    // Set before loadfile so the first request of the stream already carries them.
    if (setHeaderFields(handle, httpHeaders) < 0)
        throw Error(QStringLiteral("The stream's request headers were refused."));
    // The header list already carries it, but mpv names its own agent unless told otherwise.
    const QString agent = httpHeaders.value(QStringLiteral("User-Agent"));
    // Without a User-Agent header the property keeps whatever an earlier open set.
    if (!agent.isEmpty()) mpv_set_property_string(handle, "user-agent", agent.toUtf8().constData());
    // Opening starts playback, also after the previous stream was paused.
    mpv_set_property_string(handle, "pause", "no");

    auto promise = startedPromise();
    m_openPromise = promise;
    // The entry is learnt from the loadfile reply or the next START_FILE, whichever drainEvents
    // sees first.
    m_openEntry.reset();
    // Cleared so that a failure reports an error line from this stream only.
    m_lastErrorLog.clear();
    m_pictureShown = false;
    // Only records the playlist entry; success comes from handleFileLoaded and a failed load from
    // handleEndFile, each matched against m_openEntry.
    const uint64_t id = m_requests->add([this, serial](int error, const mpv_node* result) {
        if (serial != m_openSerial || !m_openPromise) return;
        if (error < 0) {
            fail(*std::exchange(m_openPromise, nullptr),
                 describeFailure(QStringLiteral("Opening the stream failed"), error));
            return;
        }
        if (result && result->format == MPV_FORMAT_NODE_MAP) {
            for (int i = 0; i < result->u.list->num; ++i)
                if (qstrcmp(result->u.list->keys[i], "playlist_entry_id") == 0 &&
                    result->u.list->values[i].format == MPV_FORMAT_INT64)
                    m_openEntry = result->u.list->values[i].u.int64;
        }
    });
    const QByteArray target = url.toUtf8();
    // "replace" ends the current file and plays the new one at once.
    const char* args[] = {"loadfile", target.constData(), "replace", nullptr};
    const int error = mpv_command_async(handle, id, args);
    if (error < 0) m_requests->complete(id, error, nullptr);
    co_await completed(std::move(promise));
    // The engine may have been destroyed while this coroutine was suspended.
    if (!self) throw Error(kClosedMessage);
}

QCoro::Task<void> MediaEngine::seek(std::chrono::milliseconds position) {
    if (!m_core) throw Error(kClosedMessage);
    auto promise = startedPromise();
    const uint64_t id = m_requests->add([promise](int error, const mpv_node*) {
        if (error < 0)
            fail(*promise, describeFailure(QStringLiteral("Seeking failed"), error));
        else
            succeed(*promise);
    });
    // Milliseconds become seconds with three decimals: 90500 ms → "90.500".
    const QByteArray seconds = QByteArray::number(double(position.count()) / 1000.0, 'f', 3);
    const char* args[] = {"seek", seconds.constData(), "absolute", nullptr};
    const int error = mpv_command_async(m_core->handle(), id, args);
    if (error < 0) m_requests->complete(id, error, nullptr);
    co_await completed(std::move(promise));
}

void MediaEngine::play() {
    issueEngineProperty(QStringLiteral("pause"), QStringLiteral("no"));
}

void MediaEngine::playOrPause() {
    if (!m_core) return;
    const char* args[] = {"cycle", "pause", nullptr};
    // Id 0 registers no request; the result is not awaited.
    mpv_command_async(m_core->handle(), 0, args);
}

void MediaEngine::setAudioTrack(const QString& id) {
    // The state takes the id at once, before the player answers, and keeps it even if the player
    // refuses.
    m_state.audioTrack = id;
    issueEngineProperty(QStringLiteral("aid"), id);
}

void MediaEngine::setSubtitleTrack(const QString& id) {
    m_state.subtitleTrack = id;
    issueEngineProperty(QStringLiteral("sid"), id);
}

void MediaEngine::stop() {
    if (!m_core) return;
    // Invalidates the current open: its late replies are ignored and an open still waiting for a
    // surface throws on resuming.
    ++m_openSerial;
    if (m_openPromise) fail(*std::exchange(m_openPromise, nullptr), kReplacedMessage);
    const char* args[] = {"stop", nullptr};
    mpv_command_async(m_core->handle(), 0, args);
}

QCoro::Task<void> MediaEngine::dispose() {
    if (!m_core) co_return;
    // Moved out first, so isDisposed() is true and every other call returns early, also from
    // handlers of the signals emitted below.
    std::shared_ptr<MpvCore> core = std::move(m_core);
    mpv_set_wakeup_callback(core->handle(), nullptr, nullptr);
    m_requests->failAll();
    failWaiters();
    mpv_command_string(core->handle(), "stop");
    if (m_state.playing) {
        m_state.playing = false;
        // Emitted directly because no further events will be drained to clear the state.
        Q_EMIT playingChanged(false);
    }
    Q_EMIT disposed();
    // Ending the player waits for its threads; do that off the event loop. A surface that still
    // holds the player frees its render context first and lets go of the handle afterwards.
    QFuture<void> released =
        QtConcurrent::run([core = std::move(core)]() mutable { core.reset(); });
    co_await released;
}

void MediaEngine::bindSurface() {
    m_surfaceBound = true;
}

void MediaEngine::releaseSurface() {
    // Once attached, the surface's going away is not handled here.
    if (m_surfaceAttached) return;
    m_surfaceBound = false;
    const auto waiters = std::exchange(m_attachWaiters, {});
    for (const auto& waiter : waiters)
        fail(*waiter, QStringLiteral("The video surface went away before it could draw."));
}

void MediaEngine::attachSurface() {
    // Idempotent: a second attach changes nothing and emits nothing.
    if (!m_core || m_surfaceAttached) return;
    m_surfaceBound = true;
    mpv_handle* handle = m_core->handle();
    // Quick option writes with no I/O: done in place so that a waiting open sees them set.
    mpv_set_property_string(handle, "vo", "libmpv");
    // Only when no caller has set "hwdec" through the property calls.
    if (!m_hwdecChosen) mpv_set_property_string(handle, "hwdec", "auto");
    // Fill the surface: scale to cover it, crop what overflows, centred.
    mpv_set_property_string(handle, "keepaspect", "yes");
    mpv_set_property_string(handle, "panscan", "1.0");
    for (const auto& [name, value] : subtitleAppearanceOptions())
        mpv_set_property_string(handle, name, value);
    m_surfaceAttached = true;
    const auto waiters = std::exchange(m_attachWaiters, {});
    // Flags are set before the waiters are released, so a resumed open sees the surface attached.
    for (const auto& waiter : waiters) succeed(*waiter);
    Q_EMIT surfaceAttached();
}

void MediaEngine::failWaiters() {
    // Shared by the destructor and dispose(): open and surface waiters fail with the closed
    // message.
    if (m_openPromise) fail(*std::exchange(m_openPromise, nullptr), kClosedMessage);
    const auto waiters = std::exchange(m_attachWaiters, {});
    for (const auto& waiter : waiters) fail(*waiter, kClosedMessage);
}

}  // namespace stellacast
