// stellacast-cli channels <section> [--group G] [--offset N] [--order NAME]
// Prints one page (60 entries) of a section as the browse screens read it, one JSON line per
// entry. Without --order the store's own default (name, ignoring case) applies.
#include "cli_command.h"
#include "cli_store.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage =
    "channels <live|movie|series> [--group G] [--offset N] "
    "[--order playlistDefault|nameAsc|recentlyAdded|custom|nameAscPlain|nameDesc]";

QCoro::Task<int> channelsCommand(QStringList args) {
    const std::optional<QString> group = takeOptional(args, QStringLiteral("--group"));
    const std::optional<QString> offsetText = takeOptional(args, QStringLiteral("--offset"));
    const std::optional<QString> orderName = takeOptional(args, QStringLiteral("--order"));
    expectPositional(args, 1, kUsage);
    const ContentCategory section = parseSection(args.first());
    const int offset = offsetText ? parseWholeNumber(*offsetText, "--offset") : 0;
    std::optional<ChannelOrder> order;
    if (orderName)
        // The user's sort preferences, then the movie grid's own menu ("Name (A → Z)" and
        // "Name (Z → A)" compare names exactly).
        order = choose(*orderName,
                       {std::pair{"playlistDefault", ChannelOrder::playlistDefault},
                        std::pair{"nameAsc", ChannelOrder::nameAsc},
                        std::pair{"recentlyAdded", ChannelOrder::recentlyAdded},
                        std::pair{"custom", ChannelOrder::custom},
                        std::pair{"nameAscPlain", ChannelOrder::nameAscPlain},
                        std::pair{"nameDesc", ChannelOrder::nameDesc}},
                       "order");
    const auto store = openStore(StoreUse::read);
    const auto page = co_await store->db().getChannelsPaged(section, group, offset, order);
    for (const auto& item : page) printLine(toJsonLine(item.toJson()));
    co_return 0;
}

CliCommandRegistration reg{{"channels", kUsage, channelsCommand}};

}  // namespace
}  // namespace stellacast::cli
