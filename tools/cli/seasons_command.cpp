// stellacast-cli seasons <series-id>
// Prints the seasons that have playable episodes, ascending, one {"season":n} line each.
#include "cli_command.h"
#include "cli_store.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage = "seasons <series-id>";

QCoro::Task<int> seasonsCommand(QStringList args) {
    expectPositional(args, 1, kUsage);
    const auto store = openStore(StoreUse::read);
    const auto seasons = co_await store->db().getSeasons(args.first());
    for (const int season : seasons) printLine(toJsonLine({{QStringLiteral("season"), season}}));
    co_return 0;
}

CliCommandRegistration reg{{"seasons", kUsage, seasonsCommand}};

}  // namespace
}  // namespace stellacast::cli
