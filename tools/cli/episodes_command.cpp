// stellacast-cli episodes <series-id> <season>
// Prints the playable episodes of one season in episode order, one JSON line each.
#include "cli_command.h"
#include "cli_store.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage = "episodes <series-id> <season>";

QCoro::Task<int> episodesCommand(QStringList args) {
    expectPositional(args, 2, kUsage);
    const int season = parseWholeNumber(args.at(1), "season");
    const auto store = openStore(StoreUse::read);
    const auto episodes = co_await store->db().getEpisodes(args.first(), season);
    for (const auto& item : episodes) printLine(toJsonLine(item.toJson()));
    co_return 0;
}

CliCommandRegistration reg{{"episodes", kUsage, episodesCommand}};

}  // namespace
}  // namespace stellacast::cli
