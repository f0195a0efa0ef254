/*
 * Registers the shared test media on a fixture HTTP server and supplies the engine options that
 * keep playback headless. Tests call serveTestMedia once before opening any address on that
 * server, and pass headlessOptions as an engine's extra options.
 */
#pragma once

#include <QDir>
#include <QFileInfo>

#include "fixture_http_server.h"
#include "test_media.h"

namespace stellacast::test {

// Serves the test clip at /clip.mkv and the HLS stream at /hls/stream.m3u8 (with its segments).
inline void serveTestMedia(FixtureHttpServer& server) {
    FixtureResponse clip;
    clip.filePath = TestMedia::clip();
    // Each response names its Content-Type explicitly; the clip is served as Matroska.
    clip.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "video/x-matroska"));
    server.setResponse(QStringLiteral("/clip.mkv"), clip);
    const QDir hls(TestMedia::hlsFolder());
    // Only playlists and transport segments are listed, and each one is served under /hls/ by its
    // own file name.
    for (const QFileInfo& file :
         hls.entryInfoList({QStringLiteral("*.m3u8"), QStringLiteral("*.ts")})) {
        // Any file whose name contains ".part." is skipped and never registered.
        if (file.fileName().contains(QLatin1String(".part."))) continue;
        FixtureResponse response;
        response.filePath = file.absoluteFilePath();
        response.headers.append(std::pair<QByteArray, QByteArray>(
            "Content-Type",
            file.suffix() == QLatin1String("ts") ? "video/mp2t" : "application/vnd.apple.mpegurl"));
        server.setResponse(QStringLiteral("/hls/") + file.fileName(), response);
    }
}

// Headless engines neither show nor sound anything.
inline QList<std::pair<QString, QString>> headlessOptions() {
    return {{QStringLiteral("vo"), QStringLiteral("null")},
            {QStringLiteral("ao"), QStringLiteral("null")}};
}

}  // namespace stellacast::test
