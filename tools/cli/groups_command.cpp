// stellacast-cli groups <section> [--order NAME]
// Prints the groups of one section with their row counts, one {"group","count"} line each.
#include "cli_command.h"
#include "cli_store.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage =
    "groups <live|movie|series> [--order playlistDefault|nameAsc|recentlyAdded|custom]";

// Only the order option is taken out here; with no --order the groups keep the playlist's default
// order. The section is checked before the order name, so a bad section is reported first.
QCoro::Task<int> groupsCommand(QStringList args) {
    const QString orderName =
        takeOptional(args, QStringLiteral("--order")).value_or(QStringLiteral("playlistDefault"));
    expectPositional(args, 1, kUsage);
    const ContentCategory section = parseSection(args.first());
    // An unknown name such as "size" fails with every valid order listed, in the order written
    // below.
    const ContentSortOrder sort =
        choose(orderName,
               {std::pair{"playlistDefault", ContentSortOrder::playlistDefault},
                std::pair{"nameAsc", ContentSortOrder::nameAsc},
                std::pair{"recentlyAdded", ContentSortOrder::recentlyAdded},
                std::pair{"custom", ContentSortOrder::custom}},
               "order");
    const auto store = openStore(StoreUse::read);
    // The groups come back in the order groupOrderFor gives for the chosen content sort.
    const auto groups = co_await store->db().getGroups(section, groupOrderFor(sort));
    for (const auto& group : groups)
        printLine(toJsonLine(
            {{QStringLiteral("group"), group.name}, {QStringLiteral("count"), group.count}}));
    co_return 0;
}

CliCommandRegistration reg{{"groups", kUsage, groupsCommand}};

}  // namespace
}  // namespace stellacast::cli
