// stellacast-cli count [--section S]
// Prints the number of stored entries, of one section or of all: {"count":n}.
#include "cli_command.h"
#include "cli_store.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage = "count [--section live|movie|series]";

QCoro::Task<int> countCommand(QStringList args) {
    const std::optional<ContentCategory> section = takeSectionOption(args);
    expectPositional(args, 0, kUsage);
    const auto store = openStore(StoreUse::read);
    const int count = co_await store->db().countChannels(section);
    printLine(toJsonLine({{QStringLiteral("count"), count}}));
    co_return 0;
}

CliCommandRegistration reg{{"count", kUsage, countCommand}};

}  // namespace
}  // namespace stellacast::cli
