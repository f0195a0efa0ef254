#include "playback/engine_presets.h"

#include "playback/video_surface.h"

namespace stellacast {

MediaEngineConfiguration fullPlayerConfiguration() {
    MediaEngineConfiguration configuration;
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
    engine->issueEngineProperty(QStringLiteral("force-seekable"), QStringLiteral("yes"));
    engine->issueEngineProperty(QStringLiteral("hwdec"), QStringLiteral("no"));
    return engine;
}

VideoSurface* createMiniPlayerSurface(MediaEngine* engine) {
    return new VideoSurface(engine, VideoSurface::Rendering::Software);
}

}  // namespace stellacast
