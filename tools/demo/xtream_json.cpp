#include "xtream_json.h"

#include <QTime>
#include <cmath>

#include "demo_catalogue.h"
#include "image_addresses.h"

namespace stellacast::demo {
namespace {

// 2024-01-01T00:00:00Z; the catalogue's "added" and "last_modified" dates count from here.
constexpr qint64 kCatalogueEpoch = 1704067200;
constexpr int kClipSeconds = 12;

QString ratingText(double rating) {
    return QString::number(rating, 'f', 1);
}
double fiveBased(double rating) {
    return std::round(rating * 5.0) / 10.0;
}

QString clockText(int seconds) {
    return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
}

QJsonArray categoryIds(const QString& id) {
    return QJsonArray{id.toInt()};
}

// The descriptive keys movies and series share.
void addDetails(QJsonObject& object, const DemoDetails& details) {
    object.insert(QStringLiteral("plot"), details.plot);
    object.insert(QStringLiteral("cast"), details.cast.join(QStringLiteral(", ")));
    object.insert(QStringLiteral("director"), details.director);
    object.insert(QStringLiteral("genre"), details.genre);
    object.insert(QStringLiteral("rating"), ratingText(details.rating));
    object.insert(QStringLiteral("rating_5based"), fiveBased(details.rating));
    object.insert(QStringLiteral("youtube_trailer"), QString());
}

}  // namespace

XtreamJson::XtreamJson(const DemoCatalogue& catalogue, QString base)
    : m_catalogue(catalogue), m_base(std::move(base)) {}

QJsonArray XtreamJson::categories(const QList<DemoCategory>& list) {
    QJsonArray result;
    for (const DemoCategory& category : list)
        result.append(QJsonObject{{QStringLiteral("category_id"), category.id},
                                  {QStringLiteral("category_name"), category.name},
                                  {QStringLiteral("parent_id"), 0}});
    return result;
}

QJsonObject XtreamJson::liveStream(const LiveChannel& channel) const {
    const DemoCategory& category = m_catalogue.liveCategories.at(channel.category);
    const bool adult = category.name.contains(QLatin1String("Adult"));
    return QJsonObject{
        {QStringLiteral("num"), channel.num},
        {QStringLiteral("name"), channel.name},
        {QStringLiteral("stream_type"), QStringLiteral("live")},
        {QStringLiteral("stream_id"), channel.streamId},
        {QStringLiteral("stream_icon"), logoAddress(m_base, channel.streamId)},
        {QStringLiteral("epg_channel_id"), QStringLiteral("demo.%1").arg(channel.streamId)},
        {QStringLiteral("added"), QString::number(kCatalogueEpoch)},
        {QStringLiteral("is_adult"), adult ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("category_id"), category.id},
        {QStringLiteral("category_ids"), categoryIds(category.id)},
        {QStringLiteral("custom_sid"), QString()},
        {QStringLiteral("tv_archive"), 0},
        {QStringLiteral("direct_source"), QString()},
        {QStringLiteral("tv_archive_duration"), 0}};
}

QJsonObject XtreamJson::vodStream(const Movie& movie) const {
    const DemoCategory& category = m_catalogue.movieCategories.at(movie.category);
    return QJsonObject{{QStringLiteral("num"), movie.num},
                       {QStringLiteral("name"), movie.name},
                       {QStringLiteral("stream_type"), QStringLiteral("movie")},
                       {QStringLiteral("stream_id"), movie.streamId},
                       {QStringLiteral("stream_icon"), posterAddress(m_base, movie.streamId)},
                       {QStringLiteral("rating"), ratingText(movie.details.rating)},
                       {QStringLiteral("rating_5based"), fiveBased(movie.details.rating)},
                       {QStringLiteral("added"), QString::number(movie.added)},
                       {QStringLiteral("is_adult"), QStringLiteral("0")},
                       {QStringLiteral("category_id"), category.id},
                       {QStringLiteral("category_ids"), categoryIds(category.id)},
                       {QStringLiteral("container_extension"), QStringLiteral("mkv")},
                       {QStringLiteral("custom_sid"), QString()},
                       {QStringLiteral("direct_source"), QString()}};
}

QJsonObject XtreamJson::seriesItem(const Series& show) const {
    const DemoCategory& category = m_catalogue.seriesCategories.at(show.category);
    QJsonObject item{
        {QStringLiteral("num"), show.num},
        {QStringLiteral("name"), show.name},
        {QStringLiteral("series_id"), show.seriesId},
        {QStringLiteral("cover"), posterAddress(m_base, show.seriesId)},
        {QStringLiteral("releaseDate"), show.details.releaseDate},
        {QStringLiteral("last_modified"), QString::number(kCatalogueEpoch)},
        {QStringLiteral("backdrop_path"), QJsonArray{backdropAddress(m_base, show.seriesId)}},
        {QStringLiteral("episode_run_time"), QString::number(show.details.durationSecs / 60)},
        {QStringLiteral("category_id"), category.id},
        {QStringLiteral("category_ids"), categoryIds(category.id)}};
    addDetails(item, show.details);
    return item;
}

QJsonObject XtreamJson::seriesInfo(const Series& show) const {
    const QString cover = posterAddress(m_base, show.seriesId);
    QJsonArray seasons;
    QJsonObject episodes;
    for (int season = 1; season <= show.seasons; ++season) {
        QJsonArray list;
        for (const Episode& episode : show.episodes) {
            if (episode.season != season) continue;
            const QJsonObject info{{QStringLiteral("movie_image"), cover},
                                   {QStringLiteral("plot"), show.details.plot},
                                   {QStringLiteral("duration_secs"), kClipSeconds},
                                   {QStringLiteral("duration"), clockText(kClipSeconds)},
                                   {QStringLiteral("rating"), ratingText(show.details.rating)},
                                   {QStringLiteral("releasedate"), show.details.releaseDate}};
            list.append(QJsonObject{{QStringLiteral("id"), QString::number(episode.id)},
                                    {QStringLiteral("episode_num"), episode.episode},
                                    {QStringLiteral("title"), episode.title},
                                    {QStringLiteral("container_extension"), QStringLiteral("mkv")},
                                    {QStringLiteral("info"), info},
                                    {QStringLiteral("custom_sid"), QString()},
                                    {QStringLiteral("added"), QString::number(kCatalogueEpoch)},
                                    {QStringLiteral("season"), season},
                                    {QStringLiteral("direct_source"), QString()}});
        }
        seasons.append(
            QJsonObject{{QStringLiteral("season_number"), season},
                        {QStringLiteral("name"), QStringLiteral("Season %1").arg(season)},
                        {QStringLiteral("episode_count"), list.size()},
                        {QStringLiteral("air_date"), show.details.releaseDate},
                        {QStringLiteral("cover"), cover},
                        {QStringLiteral("cover_big"), cover}});
        episodes.insert(QString::number(season), list);
    }
    QJsonObject info = seriesItem(show);
    info.remove(QStringLiteral("num"));
    info.remove(QStringLiteral("series_id"));
    info.remove(QStringLiteral("category_ids"));
    return QJsonObject{{QStringLiteral("seasons"), seasons},
                       {QStringLiteral("info"), info},
                       {QStringLiteral("episodes"), episodes}};
}

QJsonObject XtreamJson::vodInfo(const Movie& movie) const {
    QJsonObject info{
        {QStringLiteral("name"), movie.name},
        {QStringLiteral("o_name"), movie.name},
        {QStringLiteral("movie_image"), posterAddress(m_base, movie.streamId)},
        {QStringLiteral("cover_big"), posterAddress(m_base, movie.streamId)},
        {QStringLiteral("backdrop_path"), QJsonArray{backdropAddress(m_base, movie.streamId)}},
        {QStringLiteral("tmdb_id"), QString()},
        {QStringLiteral("releasedate"), movie.details.releaseDate},
        {QStringLiteral("duration_secs"), movie.details.durationSecs},
        {QStringLiteral("duration"), clockText(movie.details.durationSecs)}};
    addDetails(info, movie.details);
    const QJsonObject movieData{
        {QStringLiteral("stream_id"), movie.streamId},
        {QStringLiteral("name"), movie.name},
        {QStringLiteral("added"), QString::number(movie.added)},
        {QStringLiteral("category_id"), m_catalogue.movieCategories.at(movie.category).id},
        {QStringLiteral("container_extension"), QStringLiteral("mkv")},
        {QStringLiteral("custom_sid"), QString()},
        {QStringLiteral("direct_source"), QString()}};
    return QJsonObject{{QStringLiteral("info"), info}, {QStringLiteral("movie_data"), movieData}};
}

}  // namespace stellacast::demo
