#pragma once

#include <mpv/client.h>

#include <QList>

#include "playback/media_engine.h"

namespace stellacast {

struct MediaTrackLists {
    QList<MediaTrack> audio;
    QList<MediaTrack> subtitles;
};

// The pseudo-tracks every list starts with: the engine's own choice and "off".
QList<MediaTrack> pseudoTracks();

// Builds the audio and subtitle lists from mpv's "track-list" node; each starts with the
// pseudo-tracks, followed by the stream's tracks in the engine's order.
MediaTrackLists readTrackLists(const mpv_node& trackList);

}  // namespace stellacast
