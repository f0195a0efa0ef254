#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace stellacast::demo {

// What an entry's address plays. Every entry of the catalogue points to one of these.
enum class MediaKind { liveClock, movieClip, stall, missing };

struct DemoCategory {
    QString id;
    QString name;
};

// Descriptive details shared by movies and series (shown on the detail screens).
struct DemoDetails {
    QString plot;
    QStringList cast;
    QString director;
    QString genre;
    QString releaseDate;  // yyyy-MM-dd
    double rating = 0;    // out of 10
    int durationSecs = 0;
};

struct LiveChannel {
    int streamId = 0;
    int num = 0;
    QString name;
    int category = 0;  // index into liveCategories
    MediaKind media = MediaKind::liveClock;
};

struct Movie {
    int streamId = 0;
    int num = 0;
    QString name;
    int category = 0;  // index into movieCategories
    MediaKind media = MediaKind::movieClip;
    qint64 added = 0;  // seconds since the epoch
    DemoDetails details;
};

struct Episode {
    int id = 0;
    int season = 0;
    int episode = 0;
    QString title;  // "Series S01E02"
    MediaKind media = MediaKind::movieClip;
};

struct Series {
    int seriesId = 0;
    int num = 0;
    QString name;
    int category = 0;  // index into seriesCategories
    int seasons = 0;
    QList<Episode> episodes;  // season by season, in order
    DemoDetails details;
};

// The demo's whole catalogue: generated once, the same on every run, served both as an M3U
// playlist and through the Xtream Codes player API.
class DemoCatalogue {
public:
    DemoCatalogue();

    QList<DemoCategory> liveCategories;
    QList<DemoCategory> movieCategories;
    QList<DemoCategory> seriesCategories;
    QList<LiveChannel> channels;
    QList<Movie> movies;
    QList<Series> series;

    const LiveChannel* channel(int streamId) const;
    const Movie* movie(int streamId) const;
    const Series* findSeries(int seriesId) const;
    // The media behind an episode id, or none for an unknown id.
    std::optional<MediaKind> episodeMedia(int episodeId) const;
    // What a playable id of any kind plays (the M3U addresses use one id space).
    std::optional<MediaKind> mediaFor(int id) const;
    // The name an image of this id shows: a channel, movie or series name.
    std::optional<QString> titleFor(int id) const;

    int episodeCount() const;

private:
    QHash<int, int> m_channelIndex;
    QHash<int, int> m_movieIndex;
    QHash<int, int> m_seriesIndex;
    QHash<int, MediaKind> m_episodeMedia;
};

}  // namespace stellacast::demo
