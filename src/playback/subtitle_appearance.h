#pragma once

#include <array>
#include <utility>

namespace stellacast {

// How subtitles look on every video surface, as mpv subtitle options: white normal-weight text
// of size 32 without extra spacing on a black box of alpha 0xAA, centred, 16 from the sides and
// 24 from the bottom, lines 1.4 times the text size apart. Forced over styled (ASS) subtitles
// too, so every stream looks the same. mpv colours are #AARRGGBB; mpv has no line height, so
// the extra 0.4 of the size goes in as line spacing (13 pixels).
inline constexpr std::array<std::pair<const char*, const char*>, 15> subtitleAppearanceOptions() {
    return {{{"sub-visibility", "yes"},
             {"sub-ass-override", "force"},
             {"sub-color", "#FFFFFFFF"},
             {"sub-font-size", "32"},
             {"sub-bold", "no"},
             {"sub-spacing", "0"},
             {"sub-back-color", "#AA000000"},
             {"sub-border-size", "0"},
             {"sub-shadow-offset", "0"},
             {"sub-align-x", "center"},
             {"sub-justify", "center"},
             {"sub-align-y", "bottom"},
             {"sub-margin-x", "16"},
             {"sub-margin-y", "24"},
             {"sub-ass-line-spacing", "13"}}};
}

}  // namespace stellacast
