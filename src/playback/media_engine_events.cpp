// The engine's event queue: drained on the event loop, turned into state and signals.
#include <cstdio>

#include "core/utils/error_sanitizer.h"
#include "playback/media_engine.h"
#include "playback/media_engine_internal.h"
#include "playback/mpv_core.h"
#include "playback/mpv_track_list.h"

namespace stellacast {

using namespace engine_detail;

// Drains until the queue is empty; the loop also stops when a signal handler deletes or disposes
// the engine.
void MediaEngine::drainEvents() {
    QPointer<MediaEngine> self(this);
    while (self && m_core) {
        // Keeps the handle alive even if a signal handler disposes this engine mid-drain.
        const std::shared_ptr<MpvCore> core = m_core;
        // A zero timeout never blocks; the returned event is only valid until the next
        // mpv_wait_event, so each handler copies what it needs.
        mpv_event* event = mpv_wait_event(core->handle(), 0);
        if (event->event_id == MPV_EVENT_NONE) break;
        switch (event->event_id) {
            case MPV_EVENT_PROPERTY_CHANGE:
                handlePropertyChange(event->reply_userdata,
                                     static_cast<mpv_event_property*>(event->data));
                break;
            case MPV_EVENT_SET_PROPERTY_REPLY:
                // Set replies carry no data, only the error code.
                m_requests->complete(event->reply_userdata, event->error, nullptr);
                break;
            case MPV_EVENT_GET_PROPERTY_REPLY: {
                const auto* property = static_cast<mpv_event_property*>(event->data);
                // Zero-initialised, so an error or a non-string reply hands the callback an empty
                // node; a string is borrowed and must be copied before the next wait.
                mpv_node value{};
                if (event->error >= 0 && property->format == MPV_FORMAT_STRING) {
                    value.format = MPV_FORMAT_STRING;
                    value.u.string = *static_cast<char**>(property->data);
                }
                m_requests->complete(event->reply_userdata, event->error, &value);
                break;
            }
            case MPV_EVENT_COMMAND_REPLY:
                // For loadfile the result is a map holding playlist_entry_id, which open's
                // callback reads.
                m_requests->complete(event->reply_userdata, event->error,
                                     &static_cast<mpv_event_command*>(event->data)->result);
                break;
            case MPV_EVENT_START_FILE: {
                const auto* start = static_cast<mpv_event_start_file*>(event->data);
                m_startedEntry = start->playlist_entry_id;
                // START_FILE can arrive before the loadfile reply; the first start after an open
                // then stands for the open's entry.
                if (m_openPromise && !m_openEntry) m_openEntry = start->playlist_entry_id;
                break;
            }
            case MPV_EVENT_FILE_LOADED:
                handleFileLoaded();
                break;
            case MPV_EVENT_PLAYBACK_RESTART:
                // Emitted after each open and seek once the player restarts playback.
                Q_EMIT playbackStarted();
                break;
            case MPV_EVENT_END_FILE:
                handleEndFile(static_cast<mpv_event_end_file*>(event->data));
                break;
            case MPV_EVENT_LOG_MESSAGE: {
                const auto* log = static_cast<mpv_event_log_message*>(event->data);
                // Stream addresses carry account names and passwords: never print them.
                const QString text = sanitizeErrorMessage(QString::fromUtf8(log->text).trimmed());
                std::fprintf(stderr, "media engine [%s] %s\n", log->prefix, qPrintable(text));
                // Lower levels are more severe, so only error and fatal lines become the failure
                // text.
                if (log->log_level <= MPV_LOG_LEVEL_ERROR) m_lastErrorLog = text;
                break;
            }
            default:
                break;
        }
    }
}

void MediaEngine::handlePropertyChange(uint64_t property, const mpv_event_property* change) {
    // A property without a value (format NONE, for example with no file loaded) counts as unknown.
    const bool known = change->format != MPV_FORMAT_NONE && change->data;
    switch (property) {
        case kTrackList: {
            const MediaTrackLists lists =
                known ? readTrackLists(*static_cast<mpv_node*>(change->data))
                      : MediaTrackLists{pseudoTracks(), pseudoTracks()};
            m_state.audioTracks = lists.audio;
            m_state.subtitleTracks = lists.subtitles;
            Q_EMIT trackListsChanged(lists.audio, lists.subtitles);
            break;
        }
        case kPause:
            // An unknown pause state counts as not paused.
            m_paused = known && *static_cast<int*>(change->data) != 0;
            updatePlaying();
            break;
        case kDuration: {
            const std::chrono::milliseconds duration{
                known ? qint64(*static_cast<double*>(change->data) * 1000.0) : 0};
            if (duration != m_state.duration) {
                m_state.duration = duration;
                Q_EMIT durationChanged(duration);
            }
            break;
        }
        case kWidth:
        case kHeight: {
            // Width and height share one path; unknown becomes nullopt, and only the changed one
            // signals.
            const std::optional<int> size =
                known ? std::optional<int>(int(*static_cast<int64_t*>(change->data)))
                      : std::nullopt;
            std::optional<int>& field = property == kWidth ? m_state.width : m_state.height;
            if (field == size) break;
            field = size;
            if (property == kWidth)
                Q_EMIT widthChanged(size);
            else
                Q_EMIT heightChanged(size);
            break;
        }
        case kTimePos: {
            // An unknown position keeps the last value; a negative one is clamped to 0, and every
            // update signals.
            if (!known) break;
            const std::chrono::milliseconds position{
                qint64(std::max(0.0, *static_cast<double*>(change->data)) * 1000.0)};
            m_state.position = position;
            Q_EMIT positionChanged(position);
            break;
        }
        case kPausedForCache: {
            // An unknown cache state counts as not buffering.
            const bool buffering = known && *static_cast<int*>(change->data) != 0;
            if (buffering != m_state.buffering) {
                m_state.buffering = buffering;
                Q_EMIT bufferingChanged(buffering);
            }
            break;
        }
        default:
            break;
    }
}

void MediaEngine::handleFileLoaded() {
    m_loadedEntry = m_startedEntry;
    m_fileLoaded = true;
    updatePlaying();
    // Only the open's own entry resolves it, so a load of an older entry cannot complete a newer
    // open.
    if (m_openPromise && m_openEntry == m_startedEntry)
        succeed(*std::exchange(m_openPromise, nullptr));
}

void MediaEngine::handleEndFile(const mpv_event_end_file* end) {
    // Without a sound device mpv plays the picture alone and reports the missing audio output
    // as the file's error when it ends; the stream itself played, so it ends normally.
    const bool failed =
        end->reason == MPV_END_FILE_REASON_ERROR && end->error != MPV_ERROR_AO_INIT_FAILED;
    const QString text = !m_lastErrorLog.isEmpty()
                             ? m_lastErrorLog
                             : QString::fromUtf8(mpv_error_string(failed ? end->error : 0));
    // Example: a stream whose server answers with an error ends before loading, and the open fails
    // with that error line.
    if (m_openPromise && m_openEntry == end->playlist_entry_id) {
        // The stream ended before it loaded: that is the open's failure, not a playback error.
        fail(*std::exchange(m_openPromise, nullptr),
             failed ? text : QStringLiteral("The stream ended before it could play."));
        return;
    }
    // Ends of entries that never loaded are ignored here; only the loaded entry's end clears
    // playing and can report an error.
    if (m_loadedEntry != end->playlist_entry_id) return;
    m_loadedEntry.reset();
    m_fileLoaded = false;
    updatePlaying();
    if (failed) Q_EMIT errorOccurred(text);
}

void MediaEngine::updatePlaying() {
    // Playing means a file is loaded and not paused; the signal fires only when that changes.
    const bool playing = m_fileLoaded && !m_paused;
    if (playing == m_state.playing) return;
    m_state.playing = playing;
    Q_EMIT playingChanged(playing);
}
}  // namespace stellacast
