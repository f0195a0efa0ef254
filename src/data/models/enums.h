/*
 * Gives each enumeration a fixed list of stored names and a fallback value, and converts between
 * values and names. enumName indexes the names array by the value's underlying integer, so each
 * list must follow its enum's declaration order. enumFromName scans the same list and returns the
 * fallback when nothing matches. enumIndex is the underlying integer itself.
 */
#pragma once

#include <QString>
#include <array>

namespace stellacast {

// Each enumeration's values have a name (the stored form) and an index (their position).
enum class PlaylistType { m3u, xtream, portal };
enum class ContentCategory { live, movie, series, episode };
enum class ContentSortOrder { playlistDefault, nameAsc, recentlyAdded, custom };
enum class ContentLayout { grid, list };
enum class HomeLayout { classic, dashboard, rail };
enum class AutoUpdateInterval { never, everyTime, everyDay, after2Days };

template <typename E>
struct EnumNames;

// Specializes EnumNames for E: names is deduced as an array of C strings, one per listed name, and
// fallback is what enumFromName returns on no match. There must be exactly one name per
// enumerator, because enumName indexes the array by value.
#define STELLACAST_ENUM_NAMES(E, DEFAULT, ...)                                   \
    template <>                                                                \
    struct EnumNames<E> {                                                      \
        static constexpr std::array names{__VA_ARGS__};                        \
        static constexpr E fallback = DEFAULT;                                 \
    };

// The AutoUpdateInterval fallback is everyDay rather than its first value, so absent or unknown
// stored text reads as everyDay.
STELLACAST_ENUM_NAMES(PlaylistType, PlaylistType::m3u, "m3u", "xtream", "portal")
STELLACAST_ENUM_NAMES(ContentCategory, ContentCategory::live, "live", "movie", "series", "episode")
STELLACAST_ENUM_NAMES(ContentSortOrder, ContentSortOrder::playlistDefault, "playlistDefault",
                      "nameAsc", "recentlyAdded", "custom")
STELLACAST_ENUM_NAMES(ContentLayout, ContentLayout::grid, "grid", "list")
STELLACAST_ENUM_NAMES(HomeLayout, HomeLayout::classic, "classic", "dashboard", "rail")
STELLACAST_ENUM_NAMES(AutoUpdateInterval, AutoUpdateInterval::everyDay, "never", "everyTime",
                      "everyDay", "after2Days")
#undef STELLACAST_ENUM_NAMES

template <typename E>
QString enumName(E value) {
    // Precondition: value must be one of the declared enumerators, since the cast integer is used
    // directly as the array index.
    return QString::fromLatin1(EnumNames<E>::names[static_cast<size_t>(value)]);
}

template <typename E>
constexpr int enumIndex(E value) {
    return static_cast<int>(value);
}

// The first value whose name equals the text exactly, else the enumeration's fallback.
template <typename E>
E enumFromName(const QString& text, E fallback = EnumNames<E>::fallback) {
    const auto& names = EnumNames<E>::names;
    // The comparison is exact and case-sensitive, so "Grid" gets the fallback rather than
    // ContentLayout::grid.
    for (size_t i = 0; i < names.size(); ++i)
        if (text == QLatin1String(names[i])) return static_cast<E>(i);
    return fallback;
}

}  // namespace stellacast
