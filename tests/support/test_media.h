#pragma once

#include <QString>

namespace stellacast::test {

// Media made by ffmpeg on first use and kept in the folder named by STELLACAST_TEST_MEDIA_DIR
// (the build tree's test-media folder), so later test runs reuse it. Each call throws
// stellacast::Error when ffmpeg is missing or fails.
struct TestMedia {
    // A 12-second 320x180 test picture at 25 fps, two audio tracks ("English"/eng,
    // "Deutsch"/deu) and one subtitle track ("Captions"/eng), in Matroska.
    static QString clip();
    // The same picture and the first audio track as an HLS stream: returns the folder holding
    // stream.m3u8 and its 2-second segments seg0.ts, seg1.ts, …
    static QString hlsFolder();
    // The clip's first video frame as a PNG, decoded by ffmpeg, to compare drawn pictures with.
    static QString firstFramePng();

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;
    static constexpr int kSeconds = 12;
};

}  // namespace stellacast::test
