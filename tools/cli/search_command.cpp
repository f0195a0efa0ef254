// stellacast-cli search <text> [--section S]
// Prints the entries whose name contains the text (at most 60), one JSON line each.
#include "cli_command.h"
#include "cli_store.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage = "search <text> [--section live|movie|series]";

QCoro::Task<int> searchCommand(QStringList args) {
    const std::optional<ContentCategory> section = takeSectionOption(args);
    expectPositional(args, 1, kUsage);
    const auto store = openStore(StoreUse::read);
    const auto found = co_await store->db().searchChannels(args.first(), section);
    for (const auto& item : found) printLine(toJsonLine(item.toJson()));
    co_return 0;
}

CliCommandRegistration reg{{"search", kUsage, searchCommand}};

}  // namespace
}  // namespace stellacast::cli
