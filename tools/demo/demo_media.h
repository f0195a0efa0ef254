#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace stellacast::demo {

// The demo's real media, made by ffmpeg on first start into the cache folder and kept in
// memory while serving (a few hundred kilobytes each):
// - a 12-second live picture with a running clock, cut into 2-second MPEG-TS segments that
//   the live playlist loops forever (MP2 audio at 48 kHz, whose frames fill the 12 seconds
//   exactly, so the loop's audio and video are equally long);
// - a 40-second movie with two audio tracks (English, Deutsch) and a subtitle track, long
//   enough to be left and reopened after the player's ten seconds for the resume question.
class DemoMedia {
public:
    static constexpr int kSegmentMs = 2000;
    static constexpr int kLiveSeconds = 12;
    static constexpr int kMovieSeconds = 40;

    // Makes whatever is missing in `cacheDir` and loads it. Throws std::runtime_error with a
    // readable message when ffmpeg is missing or fails.
    static DemoMedia prepare(const QString& cacheDir);

    QList<QByteArray> segments;  // the live loop, in order
    QByteArray movie;            // Matroska
};

}  // namespace stellacast::demo
