// stellacast-cli expiry <playlist-id>
// Prints the Xtream account's expiry as a local date-time without zone, or null.
#include "cli_command.h"
#include "cli_store.h"
#include "data/services/playlist_parser_service.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage = "expiry <playlist-id>";

QCoro::Task<int> expiryCommand(QStringList args) {
    expectPositional(args, 1, kUsage);
    const auto store = openStoreWithKeyring(StoreUse::read);
    auto read = storedPlaylist(store->db(), args.first());
    const Playlist playlist = co_await read;
    PlaylistParserService parser;
    auto fetch = parser.fetchXtreamAccountExpiry(playlist);
    const std::optional<QDateTime> expiry = co_await fetch;
    printLine(expiry ? formatTimestamp(*expiry).toUtf8() : QByteArray("null"));
    co_return 0;
}

CliCommandRegistration registration{{"expiry", kUsage, expiryCommand}};

}  // namespace
}  // namespace stellacast::cli
