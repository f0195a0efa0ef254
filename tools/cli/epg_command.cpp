// stellacast-cli epg <playlist-id> <stream-id> [--limit N] [--now]
// Prints a live channel's short programme guide as JSON lines {"title","description","start",
// "end"} in start order, times in UTC; with --now only the programme on air, or null.
#include "cli_command.h"
#include "cli_store.h"
#include "data/services/epg_service.h"
#include "data/services/playlist_parser/channel_json_line.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage = "epg <playlist-id> <stream-id> [--limit N] [--now]";

// Converting to UTC first makes every printed time carry the same zone and its milliseconds,
// whatever zone the guide gave.
QByteArray utcText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs).toLatin1();
}

QByteArray programmeLine(const EpgProgram& programme) {
    QByteArray out = "{\"title\":";
    appendJsonString(out, programme.title);
    out += ",\"description\":";
    if (programme.description)
        appendJsonString(out, *programme.description);
    else
        out += "null";
    // The times are put between quotes directly, since ISO text holds no character that JSON would
    // need escaped.
    out += ",\"start\":\"" + utcText(programme.start) + "\",\"end\":\"" + utcText(programme.end) +
           "\"}";
    return out;
}

QCoro::Task<int> epgCommand(QStringList args) {
    // The options are taken out before the positional check, which would otherwise count them.
    // Every --now is removed, and a --limit that is not a whole number fails before the store
    // opens.
    const bool now = args.removeAll(QStringLiteral("--now")) > 0;
    const std::optional<QString> limitText = takeOptional(args, QStringLiteral("--limit"));
    const int limit =
        limitText ? parseWholeNumber(*limitText, "limit") : EpgService::kGuideSheetLimit;
    expectPositional(args, 2, kUsage);
    const auto store = openStoreWithKeyring(StoreUse::read);
    auto read = storedPlaylist(store->db(), args.first());
    const Playlist playlist = co_await read;
    // Only the playlist id and stream id are set on the channel; its other fields keep their
    // defaults.
    ChannelItem channel;
    channel.playlistId = playlist.id;
    channel.streamId = args.at(1);
    EpgService guide;
    if (now) {
        auto fetch = guide.fetchNowPlaying(playlist, channel);
        const std::optional<EpgProgram> programme = co_await fetch;
        printLine(programme ? programmeLine(*programme) : QByteArray("null"));
        co_return 0;
    }
    auto fetch = guide.fetchShortEpg(playlist, channel, limit);
    const QList<EpgProgram> programmes = co_await fetch;
    // An empty guide prints no line at all, whereas --now with nothing on air prints null.
    for (const EpgProgram& programme : programmes) printLine(programmeLine(programme));
    co_return 0;
}

CliCommandRegistration registration{{"epg", kUsage, epgCommand}};

}  // namespace
}  // namespace stellacast::cli
