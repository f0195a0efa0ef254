// stellacast-cli series [--group G] [--order NAME]
// Prints the series grid as the series browser reads it (at most 500), one JSON line each.
#include "cli_command.h"
#include "cli_store.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage =
    "series [--group G] [--order playlistDefault|titleAsc|titleDesc|recentlyAdded]";

QCoro::Task<int> seriesCommand(QStringList args) {
    const std::optional<QString> group = takeOptional(args, QStringLiteral("--group"));
    const QString orderName =
        takeOptional(args, QStringLiteral("--order")).value_or(QStringLiteral("playlistDefault"));
    expectPositional(args, 0, kUsage);
    const SeriesOrder order = choose(orderName,
                                     {std::pair{"playlistDefault", SeriesOrder::playlistDefault},
                                      std::pair{"titleAsc", SeriesOrder::titleAsc},
                                      std::pair{"titleDesc", SeriesOrder::titleDesc},
                                      std::pair{"recentlyAdded", SeriesOrder::recentlyAdded}},
                                     "order");
    const auto store = openStore(StoreUse::read);
    const auto series = co_await store->db().getSeriesList(group, order);
    auto text = [](const std::optional<QString>& value) {
        return value ? QVariant(*value) : QVariant();
    };
    for (const auto& item : series)
        printLine(toJsonLine({{QStringLiteral("series_id"), item.seriesId},
                              {QStringLiteral("title"), item.title},
                              {QStringLiteral("poster"), text(item.poster)},
                              {QStringLiteral("group_name"), text(item.groupName)},
                              {QStringLiteral("playlist_id"), text(item.playlistId)}}));
    co_return 0;
}

CliCommandRegistration reg{{"series", kUsage, seriesCommand}};

}  // namespace
}  // namespace stellacast::cli
