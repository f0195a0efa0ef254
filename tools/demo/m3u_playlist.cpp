/*
 * Builds the M3U text from the catalogue: live channels, then movies, then every series' episodes,
 * each as one #EXTINF line carrying name, picture and group, followed by its /play/ address.
 */
#include "m3u_playlist.h"

#include "demo_catalogue.h"
#include "image_addresses.h"

namespace stellacast::demo {
namespace {

void appendEntry(QByteArray& out, const QString& tvgId, const QString& name, const QString& logo,
                 const QString& group, const QString& address) {
    out += "#EXTINF:-1";
    // Only live channels pass a tvg-id, "demo." plus the stream id; movies and episodes pass an
    // empty one and get no tvg-id attribute.
    if (!tvgId.isEmpty()) out += " tvg-id=\"" + tvgId.toUtf8() + '"';
    out += " tvg-name=\"" + name.toUtf8() + "\" tvg-logo=\"" + logo.toUtf8() + "\" group-title=\"" +
           group.toUtf8() + "\"," + name.toUtf8() + '\n';
    out += address.toUtf8() + '\n';
}

QString playAddress(const QString& base, int id, const char* extension) {
    return base + QStringLiteral("/play/%1.%2").arg(id).arg(QLatin1String(extension));
}

}  // namespace

QByteArray m3uPlaylist(const DemoCatalogue& catalogue, const QString& base) {
    QByteArray out;
    out.reserve(512 * 1024);
    out += "#EXTM3U\n";
    // The group-title is looked up from the category index each entry holds, so channels, movies
    // and series are grouped by their catalogue category lists.
    for (const LiveChannel& channel : catalogue.channels)
        appendEntry(out, QStringLiteral("demo.%1").arg(channel.streamId), channel.name,
                    logoAddress(base, channel.streamId),
                    catalogue.liveCategories.at(channel.category).name,
                    playAddress(base, channel.streamId, "m3u8"));
    for (const Movie& movie : catalogue.movies)
        appendEntry(out, QString(), movie.name, posterAddress(base, movie.streamId),
                    catalogue.movieCategories.at(movie.category).name,
                    playAddress(base, movie.streamId, "mkv"));
    for (const Series& show : catalogue.series)
        for (const Episode& episode : show.episodes)
            appendEntry(out, QString(), episode.title, posterAddress(base, show.seriesId),
                        catalogue.seriesCategories.at(show.category).name,
                        playAddress(base, episode.id, "mkv"));
    return out;
}

}  // namespace stellacast::demo
