#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <utility>

#include "playback/media_engine.h"

namespace stellacast {

class VideoSurface;

// The two kinds of engine the application runs: the full player's and the inline mini
// player's. Each stream request names the player through a fixed "User-Agent".
inline constexpr const char* kFullPlayerUserAgent = "VLC/3.0.20 LibVLC/3.0.20";
inline constexpr const char* kMiniPlayerUserAgent =
    "Mozilla/5.0 (Linux; Android 13) ExoPlayerLib/2.19.1";

// The full player's engine: a 128 MiB demuxer buffer, otherwise the defaults.
MediaEngineConfiguration fullPlayerConfiguration();
QHash<QString, QString> fullPlayerHeaders();
// The full player's tuning of its own engine, applied once in this order after creating it.
const std::array<std::pair<const char*, const char*>, 14>& fullPlayerTuning();
// The "stream-lavf-o" value for one stream. Reconnecting at the end of the data keeps live
// streams going when a server closes them; on an HLS playlist, though, it reads the playlist
// again and again without end where the server does not honour byte ranges (a playlist
// generated per request), so playlists keep every reconnect option but that one.
QString fullPlayerStreamOptions(const QString& url);
QHash<QString, QString> miniPlayerHeaders();

// The mini player's engine: the default configuration (plus `extraOptions`), with
// "force-seekable" and "hwdec" issued at once without waiting. Throws Error.
std::unique_ptr<MediaEngine> createMiniPlayerEngine(MediaEngineConfiguration configuration = {});
// The mini player draws without hardware-accelerated rendering.
VideoSurface* createMiniPlayerSurface(MediaEngine* engine);

}  // namespace stellacast
