/*
 * Builds the whole demo catalogue once, in the constructor: live channels from the group plans, a
 * fixed number of movies per movie category, and series per series category with their seasons and
 * episodes. Every id comes from a running counter, and every generated detail comes from a seed
 * taken from that id, so the same name tables always give the same catalogue. Next to each public
 * list, a private hash maps an id to its position in the list, or, for episodes, straight to its
 * media. The lookup methods use these hashes, and mediaFor and titleFor try the kinds in a fixed
 * order, so the first kind that knows an id wins.
 */
#include "demo_catalogue.h"

#include "demo_names.h"

namespace stellacast::demo {
namespace {

// The id kinds start at separate bases, while channel ids count up from 1, because mediaFor looks
// all of them up in one id space.
constexpr int kFirstMovieId = 10001;
constexpr int kFirstSeriesId = 5001;
constexpr int kFirstEpisodeId = 100001;
// mediaAt makes the last two entries of every category broken, so each movie category has 73
// working movies.
constexpr int kMoviesPerCategory = 75;
constexpr int kSeriesPerCategory = 8;
// 2024-01-01T00:00:00Z: the demo's movies were "added" on the days after it.
constexpr qint64 kAddedBase = 1704067200;

// Category ids are firstId plus the position, as text: firstId 101 gives "101", "102" and so on.
QList<DemoCategory> categories(const QStringList& names, int firstId) {
    QList<DemoCategory> result;
    for (int i = 0; i < names.size(); ++i)
        result.append({QString::number(firstId + i), names.at(i)});
    return result;
}

// The last entries of a group are the broken ones: one stalls, the very last answers 404.
MediaKind mediaAt(int index, int groupSize, MediaKind working) {
    // For a group of 75, index 74 is missing and index 73 stalls. A group of 2 has only broken
    // entries, and a group of 1 only the missing one.
    if (index == groupSize - 1) return MediaKind::missing;
    if (index == groupSize - 2) return MediaKind::stall;
    return working;
}

DemoDetails detailsFor(const QString& title, const QString& genre, quint32 seed, int minutes) {
    DemoDetails details;
    details.genre = genre;
    details.plot = plotFor(title, genre, seed);
    details.cast = castFor(seed);
    details.director = directorFor(seed);
    // mixSeed(seed) % 45 is 0 to 44, so the rating runs from 5.0 to 9.4.
    details.rating = 5.0 + double(mixSeed(seed) % 45) / 10.0;
    // The year is 1985 to 2023 and the day 1 to 28, so every generated date exists in any month.
    const int year = 1985 + int(mixSeed(seed + 7) % 39);
    const int month = 1 + int(mixSeed(seed + 11) % 12);
    const int day = 1 + int(mixSeed(seed + 13) % 28);
    details.releaseDate = QStringLiteral("%1-%2-%3")
                              .arg(year)
                              .arg(month, 2, 10, QLatin1Char('0'))
                              .arg(day, 2, 10, QLatin1Char('0'));
    details.durationSecs = minutes * 60;
    return details;
}

}  // namespace

DemoCatalogue::DemoCatalogue() {
    const QList<LiveGroupPlan> groups = liveGroupPlans();
    QStringList groupNames;
    for (const LiveGroupPlan& plan : groups) groupNames.append(plan.name);
    // Channels, movies and series store their category as a position in these lists, not as these
    // id strings.
    liveCategories = categories(groupNames, 1);
    movieCategories = categories(movieCategoryNames(), 101);
    seriesCategories = categories(seriesCategoryNames(), 201);

    // streamId keeps counting across groups, and it is used for both the id and num. The index
    // entry is written before append, so it equals the new position.
    int streamId = 1;
    for (int group = 0; group < groups.size(); ++group) {
        const int size = groups.at(group).size;
        for (int i = 0; i < size; ++i) {
            m_channelIndex.insert(streamId, int(channels.size()));
            channels.append({streamId, streamId, liveChannelName(group, i), group,
                             mediaAt(i, size, MediaKind::liveClock)});
            ++streamId;
        }
    }

    for (int category = 0; category < movieCategories.size(); ++category) {
        // The genre is the second " - "-separated section of the category name.
        const QString genre = movieCategories.at(category).name.section(QLatin1String(" - "), 1);
        for (int i = 0; i < kMoviesPerCategory; ++i) {
            // number counts across all categories. This gives id 10001 + number, a 1-based num, an
            // added time one day (86400 s) after the previous movie's, and a length of 85 to 134
            // minutes.
            const int number = int(movies.size());
            const int id = kFirstMovieId + number;
            Movie movie;
            movie.streamId = id;
            movie.num = number + 1;
            movie.name = movieTitle(number);
            movie.category = category;
            movie.media = mediaAt(i, kMoviesPerCategory, MediaKind::movieClip);
            movie.added = kAddedBase + qint64(number) * 86400;
            movie.details = detailsFor(movie.name, genre, quint32(id), 85 + number % 50);
            m_movieIndex.insert(id, int(movies.size()));
            movies.append(movie);
        }
    }

    // Episode ids keep counting across all series.
    int episodeId = kFirstEpisodeId;
    for (int category = 0; category < seriesCategories.size(); ++category) {
        const QString genre = seriesCategories.at(category).name.section(QLatin1String(" - "), 1);
        for (int i = 0; i < kSeriesPerCategory; ++i) {
            const int number = int(series.size());
            Series show;
            show.seriesId = kFirstSeriesId + number;
            show.num = number + 1;
            show.name = seriesTitle(number);
            show.category = category;
            // There are 2 to 4 seasons. Each season has 6 to 8 episodes, seeded by seriesId * 10 +
            // season; for example, series 5001 season 1 uses 50011.
            show.seasons = 2 + int(mixSeed(quint32(show.seriesId)) % 3);
            show.details = detailsFor(show.name, genre, quint32(show.seriesId), 45);
            for (int season = 1; season <= show.seasons; ++season) {
                const int count = 6 + int(mixSeed(quint32(show.seriesId * 10 + season)) % 3);
                for (int episode = 1; episode <= count; ++episode) {
                    const QString title = QStringLiteral("%1 S%2E%3")
                                              .arg(show.name)
                                              .arg(season, 2, 10, QLatin1Char('0'))
                                              .arg(episode, 2, 10, QLatin1Char('0'));
                    show.episodes.append({episodeId, season, episode, title, MediaKind::movieClip});
                    // Every episode goes into this hash, so its size is episodeCount.
                    m_episodeMedia.insert(episodeId, MediaKind::movieClip);
                    ++episodeId;
                }
            }
            m_seriesIndex.insert(show.seriesId, int(series.size()));
            series.append(show);
        }
    }
}

// Returns a pointer into channels, or nullptr for an unknown id. movie and findSeries below work
// the same way.
const LiveChannel* DemoCatalogue::channel(int streamId) const {
    const auto it = m_channelIndex.constFind(streamId);
    return it == m_channelIndex.cend() ? nullptr : &channels.at(*it);
}

const Movie* DemoCatalogue::movie(int streamId) const {
    const auto it = m_movieIndex.constFind(streamId);
    return it == m_movieIndex.cend() ? nullptr : &movies.at(*it);
}

const Series* DemoCatalogue::findSeries(int seriesId) const {
    const auto it = m_seriesIndex.constFind(seriesId);
    return it == m_seriesIndex.cend() ? nullptr : &series.at(*it);
}

std::optional<MediaKind> DemoCatalogue::episodeMedia(int episodeId) const {
    const auto it = m_episodeMedia.constFind(episodeId);
    if (it == m_episodeMedia.cend()) return std::nullopt;
    return *it;
}

// Channels are tried first, then movies, then episodes. Series ids are not tried, because a series
// itself is not playable.
std::optional<MediaKind> DemoCatalogue::mediaFor(int id) const {
    if (const LiveChannel* found = channel(id)) return found->media;
    if (const Movie* found = movie(id)) return found->media;
    return episodeMedia(id);
}

// Episode ids are not tried, so an episode id alone gives no title.
std::optional<QString> DemoCatalogue::titleFor(int id) const {
    if (const LiveChannel* found = channel(id)) return found->name;
    if (const Movie* found = movie(id)) return found->name;
    if (const Series* found = findSeries(id)) return found->name;
    return std::nullopt;
}

int DemoCatalogue::episodeCount() const {
    return int(m_episodeMedia.size());
}

}  // namespace stellacast::demo
