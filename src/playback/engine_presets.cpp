/*
 * Collects the libmpv settings of the two players. The full player gets a fixed option table,
 * reconnect options chosen by the address's path, a larger buffer and its own User-Agent header.
 * The mini player gets an engine set up with a smaller set of properties and a software-rendered
 * surface.
 */
#include "playback/engine_presets.h"

#include <QUrl>

#include "playback/video_surface.h"

namespace stellacast {
namespace {

const char* const kStreamOptions =
    "reconnect=1,reconnect_at_eof=1,reconnect_streamed=1,reconnect_delay_max=2";
// Playlists leave out reconnect_at_eof, so reaching the end of a playlist file does not trigger a
// reconnect.
const char* const kPlaylistStreamOptions = "reconnect=1,reconnect_streamed=1,reconnect_delay_max=2";

}  // namespace

// The declared size must match the entries: with fewer initialisers, the trailing pairs would hold
// null pointers.
const std::array<std::pair<const char*, const char*>, 14>& fullPlayerTuning() {
    static const std::array<std::pair<const char*, const char*>, 14> tuning{{
        {"force-seekable", "yes"},
        {"hwdec", "no"},
        {"hwdec-codecs", "all"},
        {"vd-lavc-threads", "0"},
        {"demuxer-readahead-secs", "15"},
        {"cache", "yes"},
        {"cache-secs", "15"},
        {"demuxer-max-bytes", "150MiB"},
        {"demuxer-max-back-bytes", "48MiB"},
        {"cache-pause-wait", "2"},
        {"stream-lavf-o", kStreamOptions},
        {"network-timeout", "5"},
        // Deinterlaces only frames marked interlaced. libmpv 0.35 knows no "deinterlace=auto"
        // (yes/no only, and yes would filter progressive streams too), so the filter that
        // mpv's "auto" inserts is named directly.
        {"vf", "bwdif=deint=interlaced"},
        {"vd-lavc-o", "err_detect=ignore_err"},
    }};
    return tuning;
}

QString fullPlayerStreamOptions(const QString& url) {
    // Only the path is checked, lowercased, so a query string or upper-case extension does not
    // hide a playlist: "/live/1.M3U8?token=x" counts as one.
    const QString path = QUrl(url).path().toLower();
    const bool playlist =
        path.endsWith(QLatin1String(".m3u8")) || path.endsWith(QLatin1String(".m3u"));
    return QString::fromLatin1(playlist ? kPlaylistStreamOptions : kStreamOptions);
}

MediaEngineConfiguration fullPlayerConfiguration() {
    MediaEngineConfiguration configuration;
    // The full player's configuration departs from the default only in its buffer size.
    configuration.bufferSize = 128 * 1024 * 1024;
    return configuration;
}

QHash<QString, QString> fullPlayerHeaders() {
    return {{QStringLiteral("User-Agent"), QString::fromLatin1(kFullPlayerUserAgent)}};
}

QHash<QString, QString> miniPlayerHeaders() {
    return {{QStringLiteral("User-Agent"), QString::fromLatin1(kMiniPlayerUserAgent)}};
}

std::unique_ptr<MediaEngine> createMiniPlayerEngine(MediaEngineConfiguration configuration) {
    auto engine = std::make_unique<MediaEngine>(std::move(configuration));
    // The mini player sets only these two properties, with the same values as the full player's
    // table, not the whole table.
    engine->issueEngineProperty(QStringLiteral("force-seekable"), QStringLiteral("yes"));
    engine->issueEngineProperty(QStringLiteral("hwdec"), QStringLiteral("no"));
    return engine;
}

VideoSurface* createMiniPlayerSurface(MediaEngine* engine) {
    // Software rendering, alongside the engine's disabled hardware decoding.
    return new VideoSurface(engine, VideoSurface::Rendering::Software);
}

}  // namespace stellacast
