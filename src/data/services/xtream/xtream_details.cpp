/*
 * Turns Xtream series-info and content-info answers into episode records and content details.
 * episodesFrom walks the "episodes" object season by season and builds one record per episode
 * through episodeRecord. contentDetailsFrom reads plot, genre, cast and the like from the "info"
 * object or from the body itself. Each entry point parses the body with its own local simdjson
 * parser. Loose data is tolerated member by member, but an "info" member that is not an object
 * throws BadShape, which the entry points catch to give an empty or missing result.
 */
#include "data/services/xtream/xtream_details.h"

#include <QDateTime>
#include <climits>
#include <cmath>

#include "data/services/xtream/xtream_json.h"

namespace stellacast::xtream {

namespace {

// Thrown for a shape the answer must not have; the whole answer is then empty.
struct BadShape {};

// Accepts an integer, a double cut toward zero, or a whole-number string. Anything else, anything
// outside the int range and any value that is not finite gives 0. Example: 3.9 gives 3, and "12"
// gives 12.
int episodeNumber(std::optional<Element> value) {
    if (!value) return 0;
    switch (value->type()) {
        case simdjson::dom::element_type::INT64: {
            const int64_t number = int64_t(*value);
            return number >= INT_MIN && number <= INT_MAX ? int(number) : 0;
        }
        case simdjson::dom::element_type::DOUBLE: {
            const double number = std::trunc(double(*value));
            return std::isfinite(number) && number >= INT_MIN && number <= INT_MAX ? int(number)
                                                                                   : 0;
        }
        case simdjson::dom::element_type::STRING: {
            const auto whole = readWholeNumber(fromUtf8(std::string_view(*value)));
            return whole && *whole >= INT_MIN && *whole <= INT_MAX ? int(*whole) : 0;
        }
        default:
            return 0;
    }
}

ChannelItem episodeRecord(Object element, const QString& id, int season,
                          const EpisodeParams& params) {
    ChannelItem record;
    const int episode = episodeNumber(present(element, "episode_num"));
    const QString extension =
        asText(member(element, "container_extension")).value_or(QStringLiteral("mp4"));
    // Example: playlist id "p1" and episode id "77" give "p1_ep_77".
    record.id = params.playlistId + QStringLiteral("_ep_") + id;
    record.playlistId = params.playlistId;
    // Without a title, the name is built from the series title, for example "Show - S2E5" for
    // season 2, episode 5. The episode is 0 when its number is unreadable.
    record.name =
        asText(member(element, "title"))
            .value_or(
                QStringLiteral("%1 - S%2E%3").arg(params.seriesTitle).arg(season).arg(episode));
    record.logoUrl = params.coverFallback;
    if (const auto info = present(element, "info")) {
        // An "info" member that is present but not an object aborts the whole answer, not just
        // this episode.
        if (!info->is_object()) throw BadShape{};
        if (auto image = asText(member(Object(*info), "movie_image"))) record.logoUrl = image;
    }
    record.streamUrl = params.account.streamAddress(u"series", id, extension);
    record.category = ContentCategory::series;
    record.groupName = params.groupName;
    record.seriesId = params.seriesId;
    record.seriesTitle = params.seriesTitle;
    record.season = season;
    record.episode = episode;
    return record;
}

std::optional<double> ratingOf(Object source) {
    // "rating" is preferred over "rating_5based". Text that does not read as a decimal number
    // gives none.
    const auto text = firstNonBlank(source, {"rating", "rating_5based"});
    if (!text) return std::nullopt;
    return readDecimalNumber(*text);
}

std::optional<QString> backdropOf(Object source) {
    if (const auto path = present(source, "backdrop_path")) {
        // An array gives its first element when that reads as text. An empty array, an unreadable
        // first element or a blank string falls through to the cover keys.
        if (path->is_array()) {
            const auto array = simdjson::dom::array(*path);
            if (array.size() > 0) {
                if (auto first = asText(array.at(0).value_unsafe())) return first;
            }
        } else if (path->is_string()) {
            const QString text = fromUtf8(std::string_view(*path)).trimmed();
            if (!text.isEmpty()) return text;
        }
    }
    return firstNonBlank(source, {"cover_big", "movie_image", "cover"});
}

std::optional<QString> addedOf(Object body) {
    const auto data = present(body, "movie_data");
    if (!data || !data->is_object()) return std::nullopt;
    const auto text = asText(member(Object(*data), "added"));
    // A value that is unreadable or below 1 second means there is no date.
    const auto seconds = text ? readWholeNumber(*text) : std::nullopt;
    if (!seconds || *seconds < 1) return std::nullopt;
    // The date is shown in local time as day/month/year, with a two-digit day and month, for
    // example "05/03/2024".
    const QDateTime when = QDateTime::fromSecsSinceEpoch(*seconds, Qt::LocalTime);
    if (!when.isValid()) return std::nullopt;
    const QDate date = when.date();
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

ContentDetails parseContentDetails(Object body) {
    Object source = body;
    // Details come from "info" when it is present, and otherwise from the body itself. The added
    // date is always read from the body's "movie_data".
    if (const auto info = present(body, "info")) {
        if (!info->is_object()) throw BadShape{};
        source = Object(*info);
    }
    ContentDetails details;
    details.plot = firstNonBlank(source, {"plot", "description"});
    details.genre = firstNonBlank(source, {"genre"});
    details.releaseDate = firstNonBlank(source, {"releasedate", "releaseDate", "release_date"});
    details.duration = firstNonBlank(source, {"duration"});
    details.rating = ratingOf(source);
    if (const auto cast = firstNonBlank(source, {"cast", "actors"})) {
        // Example: "A, B, ,C " gives "A", "B" and "C".
        for (const QString& piece : cast->split(QLatin1Char(','))) {
            const QString name = piece.trimmed();
            if (!name.isEmpty()) details.cast.append(name);
        }
    }
    details.trailer = firstNonBlank(source, {"youtube_trailer", "trailer"});
    details.backdrop = backdropOf(source);
    details.added = addedOf(body);
    return details;
}

}  // namespace

QList<ChannelItem> episodesFrom(XtreamBody body, const EpisodeParams& params) {
    simdjson::dom::parser parser;
    const auto root = parseJson(parser, body);
    if (!root || !root->is_object()) return {};
    const auto episodes = member(Object(*root), "episodes");
    if (!episodes || !episodes->is_object()) return {};
    QList<ChannelItem> records;
    try {
        for (const auto field : Object(*episodes)) {
            // Season keys that are not whole numbers in the int range count as season 1.
            const int season = [&] {
                const auto whole = readWholeNumber(fromUtf8(field.key));
                return whole && *whole >= INT_MIN && *whole <= INT_MAX ? int(*whole) : 1;
            }();
            // Seasons that are not arrays, elements that are not objects and episodes without an
            // id are skipped.
            if (!field.value.is_array()) continue;
            for (Element element : simdjson::dom::array(field.value)) {
                if (!element.is_object()) continue;
                const Object episode(element);
                const auto id = asText(member(episode, "id"));
                if (!id) continue;
                records.append(episodeRecord(episode, *id, season, params));
            }
        }
    } catch (const BadShape&) {
        return {};
    }
    return records;
}

std::optional<ContentDetails> contentDetailsFrom(XtreamBody body, bool requireInfo) {
    simdjson::dom::parser parser;
    const auto root = parseJson(parser, body);
    if (!root || !root->is_object()) return std::nullopt;
    const Object object(*root);
    // With requireInfo, an answer that lacks an "info" object gives none instead of details read
    // from the top level.
    if (requireInfo) {
        const auto info = member(object, "info");
        if (!info || !info->is_object()) return std::nullopt;
    }
    try {
        return parseContentDetails(object);
    } catch (const BadShape&) {
        return std::nullopt;
    }
}

}  // namespace stellacast::xtream
