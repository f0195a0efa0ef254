#pragma once

#include <QString>
#include <QStringView>
#include <optional>

#include "data/models/enums.h"

namespace stellacast {

// How one playlist entry is sorted: its section, and for series the key that gathers its
// episodes together with the season and episode numbers.
struct ChannelInfo {
    ContentCategory category = ContentCategory::live;  // live, movie or series, never episode
    std::optional<QString> seriesTitle;
    std::optional<int> season;
    std::optional<int> episode;

    friend bool operator==(const ChannelInfo&, const ChannelInfo&) = default;
};

// Sorts an entry by its group, stream address and name. Pure and thread-safe: the M3U parse and
// the later episode scan of the cached file call it with the same inputs and get the same answer.
ChannelInfo classify(std::optional<QStringView> group, QStringView url, QStringView name);

// Folds the accented lower-case letters àáâãäåèéêëìíîïòóôõöùúûüýÿñç to their base letters;
// every other character stays. Meant for text that is already lower-cased.
QString stripAccents(QString lowerCased);

// The matchers behind classify(), exposed so they can be checked one by one.
namespace classifier {

struct Marker {
    qsizetype start = 0;  // where the title is cut
    int season = 1;
    int episode = 1;
};

// "S01E05" style (also inside words), "2x07" style, or the season / episode words.
std::optional<Marker> findSeasonEpisodeMarker(QStringView name);
// "24/7", "24-7", "non stop", "loop" and "repeat" markers.
bool looksNonStop(QStringView text);
// The series title for a name cut at a marker.
QString seriesTitle(QStringView name, qsizetype cut);

}  // namespace classifier
}  // namespace stellacast
