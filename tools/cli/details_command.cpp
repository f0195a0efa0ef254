// stellacast-cli details <playlist-id> movie|series <id>
// Prints the details of a movie or series of an Xtream account as one JSON object (keys plot,
// genre, release_date, duration, rating, cast, trailer, backdrop, added), or null.
#include <QLocale>

#include "cli_command.h"
#include "cli_store.h"
#include "data/services/playlist_parser/channel_json_line.h"
#include "data/services/playlist_parser_service.h"

namespace stellacast::cli {
namespace {

// Printed by expectPositional when the argument count is wrong, and listed on the usage screen
// through the registration below.
constexpr const char* kUsage = "details <playlist-id> movie|series <id>";

enum class Kind { movie, series };

// Writes one "key":value pair with no comma on either side, so the caller places the separators.
// The key goes in raw and must need no escaping, while an absent value becomes a JSON null.
void appendText(QByteArray& out, const char* key, const std::optional<QString>& value) {
    out += '"';
    out += key;
    out += "\":";
    if (value)
        appendJsonString(out, *value);
    else
        out += "null";
}

QByteArray detailsLine(const ContentDetails& details) {
    QByteArray out = "{";
    appendText(out, "plot", details.plot);
    out += ',';
    appendText(out, "genre", details.genre);
    out += ',';
    appendText(out, "release_date", details.releaseDate);
    out += ',';
    appendText(out, "duration", details.duration);
    out += ",\"rating\":";
    // Uses the shortest form that reads back to the same number, so a rating of 7.5 prints as 7.5
    // rather than 7.50000; no rating prints null.
    out += details.rating ? QByteArray::number(*details.rating, 'g', QLocale::FloatingPointShortest)
                          : QByteArray("null");
    // The cast is always an array: with no names it prints as [], never null.
    out += ",\"cast\":[";
    for (qsizetype i = 0; i < details.cast.size(); ++i) {
        if (i > 0) out += ',';
        appendJsonString(out, details.cast.at(i));
    }
    out += "],";
    appendText(out, "trailer", details.trailer);
    out += ',';
    appendText(out, "backdrop", details.backdrop);
    out += ',';
    appendText(out, "added", details.added);
    out += '}';
    return out;
}

QCoro::Task<int> detailsCommand(QStringList args) {
    expectPositional(args, 3, kUsage);
    // The kind is checked before the store opens, so a wrong word such as "film" fails with the
    // list of valid kinds without touching the database.
    const Kind kind = choose(
        args.at(1), {std::pair{"movie", Kind::movie}, std::pair{"series", Kind::series}}, "kind");
    const auto store = openStoreWithKeyring(StoreUse::read);
    auto read = storedPlaylist(store->db(), args.first());
    const Playlist playlist = co_await read;
    PlaylistParserService parser;
    auto fetch = kind == Kind::movie ? parser.fetchXtreamVodDetails(playlist, args.at(2))
                                     : parser.fetchXtreamSeriesDetails(playlist, args.at(2));
    const std::optional<ContentDetails> details = co_await fetch;
    printLine(details ? detailsLine(*details) : QByteArray("null"));
    co_return 0;
}

CliCommandRegistration registration{{"details", kUsage, detailsCommand}};

}  // namespace
}  // namespace stellacast::cli
