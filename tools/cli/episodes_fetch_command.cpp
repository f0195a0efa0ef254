// stellacast-cli episodes-fetch <playlist-id> <series-id>
// Fetches the episodes of one series from its source (the Xtream series info, or a scan of the
// M3U playlist's cached download) and prints them as JSON lines, without storing them. Title,
// cover and group come from the series' stored row.
#include "cli_command.h"
#include "cli_store.h"
#include "data/services/playlist_parser_service.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage = "episodes-fetch <playlist-id> <series-id>";

QCoro::Task<int> episodesFetchCommand(QStringList args) {
    expectPositional(args, 2, kUsage);
    const QString seriesId = args.at(1);
    const auto store = openStoreWithKeyring(StoreUse::read);
    auto read = storedPlaylist(store->db(), args.first());
    const Playlist playlist = co_await read;
    PlaylistParserService parser;
    QList<ChannelItem> episodes;
    if (playlist.type == PlaylistType::xtream) {
        auto rows = store->db().getSeriesByIds({seriesId});
        const QList<SeriesItem> found = co_await rows;
        const SeriesItem series =
            found.isEmpty() ? SeriesItem{seriesId, seriesId, {}, {}, playlist.id} : found.first();
        auto fetch = parser.fetchXtreamSeriesEpisodes(series.poster, series.groupName, playlist,
                                                      seriesId, series.title);
        episodes = co_await fetch;
    } else {
        auto scan = parser.fetchM3uSeriesEpisodes(playlist, seriesId);
        episodes = co_await scan;
    }
    for (const ChannelItem& item : episodes) printLine(toJsonLine(item.toJson()));
    co_return 0;
}

CliCommandRegistration registration{{"episodes-fetch", kUsage, episodesFetchCommand}};

}  // namespace
}  // namespace stellacast::cli
