#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace stellacast::demo {

// The demo's real media, made by ffmpeg on first start into the cache folder and kept in
// memory while serving (a few hundred kilobytes each):
// - a 10-second live picture with a running clock, cut into 2-second HLS segments that the
//   live playlist loops forever;
// - a 12-second movie with two audio tracks (English, Deutsch) and a subtitle track.
class DemoMedia {
public:
    static constexpr int kSegmentMs = 2000;
    static constexpr int kLiveSeconds = 10;
    static constexpr int kMovieSeconds = 12;

    // Makes whatever is missing in `cacheDir` and loads it. Throws std::runtime_error with a
    // readable message when ffmpeg is missing or fails.
    static DemoMedia prepare(const QString& cacheDir);

    QList<QByteArray> segments;  // the live loop, in order
    QByteArray movie;            // Matroska
};

}  // namespace stellacast::demo
