// Page reads of the browse screens on a loaded store: every order the channel list, the poster
// grid and the series grid offer, for a whole section and for its largest and a middle group,
// at the first page, at depth and at the last page. Each read goes through LocalDatabaseService
// as a screen's does (posted to the database thread and awaited); each figure is the slowest
// of three reads.
//
// Then the first and a later opening of one M3U series (its episodes scanned from the cached
// download and stored, as the series page does: the store is changed by that).
//
// Usage: bench_page_reads <data-folder>
// The data folder is the XDG_DATA_HOME of a store loaded from the 500k playlist, for example
// one left by bench/page_reads_bench.sh or by `stellacast-cli ingest` with XDG_DATA_HOME set.
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench_support.h"
#include "core/utils/app_identity.h"
#include "data/services/local_database_service.h"
#include "data/services/playlist_parser_service.h"

using namespace stellacast;

namespace {

constexpr int kPage = 60;
constexpr int kRepeats = 3;

struct Order {
    const char* label;
    std::optional<ChannelOrder> order;
    bool moviesOnly = false;  // offered by the movie grid's sort menu alone
};

const Order kChannelOrders[] = {
    {"store default (name nocase)", std::nullopt},
    {"playlistDefault", ChannelOrder::playlistDefault},
    {"nameAsc (name nocase)", ChannelOrder::nameAsc},
    {"recentlyAdded", ChannelOrder::recentlyAdded},
    {"custom", ChannelOrder::custom},
    {"menu name ASC", ChannelOrder::nameAscPlain, true},
    {"menu name DESC", ChannelOrder::nameDesc, true},
};

const std::pair<const char*, SeriesOrder> kSeriesOrders[] = {
    {"playlistDefault", SeriesOrder::playlistDefault},
    {"titleAsc", SeriesOrder::titleAsc},
    {"titleDesc", SeriesOrder::titleDesc},
    {"recentlyAdded", SeriesOrder::recentlyAdded},
};

// The slowest of kRepeats runs of one read, in milliseconds.
template <typename Read>
double slowest(Read read) {
    double worst = 0;
    for (int i = 0; i < kRepeats; ++i) {
        QElapsedTimer clock;
        clock.start();
        read();
        worst = std::max(worst, double(clock.nsecsElapsed()) / 1e6);
    }
    return worst;
}

// The offsets read for a list of `count` rows: first page, a few depths, the last page.
QList<int> offsetsFor(int count) {
    QList<int> offsets{0};
    for (int depth : {600, 6000, 30000, 60000, 120000})
        if (depth < count) offsets << depth;
    const int last = std::max(0, (count - 1) / kPage * kPage);
    if (!offsets.contains(last)) offsets << last;
    return offsets;
}

double channelPages(LocalDatabaseService& db, ContentCategory category, const char* sectionLabel,
                    std::optional<QString> group, int count) {
    double worstOverall = 0;
    for (const Order& order : kChannelOrders) {
        if (order.moviesOnly && category != ContentCategory::movie) continue;
        std::printf("  %-6s %-28s %-30s", sectionLabel, order.label,
                    group ? qPrintable(group->left(28)) : "(all)");
        for (int offset : offsetsFor(count)) {
            qsizetype rows = 0;
            const double ms = slowest([&] {
                rows = QCoro::waitFor(db.getChannelsPaged(category, group, offset, order.order))
                           .size();
            });
            worstOverall = std::max(worstOverall, ms);
            std::printf(" @%d %.1f ms%s", offset, ms, rows == 0 ? " (empty!)" : "");
        }
        std::printf("\n");
    }
    return worstOverall;
}

// The section's largest group and the group in the middle of the size order.
QList<GroupCount> groupsToRead(LocalDatabaseService& db, ContentCategory category) {
    QList<GroupCount> groups = QCoro::waitFor(db.getGroups(category));
    std::sort(groups.begin(), groups.end(),
              [](const GroupCount& a, const GroupCount& b) { return a.count > b.count; });
    QList<GroupCount> chosen;
    if (!groups.isEmpty()) chosen << groups.first();
    if (groups.size() > 2) chosen << groups.at(groups.size() / 2);
    return chosen;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_page_reads <data-folder>\n");
        return 2;
    }
    qputenv("XDG_DATA_HOME", argv[1]);
    QCoreApplication app(argc, argv);
    applyAppIdentity();
    bench::NoSecrets secrets;
    LocalDatabaseService db(secrets);
    QElapsedTimer openClock;
    openClock.start();
    QCoro::waitFor(db.database());
    std::printf("bench_page_reads: store opened in %.0f ms (indexes checked on open)\n",
                double(openClock.nsecsElapsed()) / 1e6);

    double worst = 0;
    for (const auto& [category, label] :
         {std::pair{ContentCategory::live, "live"}, std::pair{ContentCategory::movie, "movie"}}) {
        const int total = QCoro::waitFor(db.countChannels(category));
        std::printf("%s: %d rows\n", label, total);
        worst = std::max(worst, channelPages(db, category, label, std::nullopt, total));
        for (const GroupCount& group : groupsToRead(db, category))
            worst = std::max(worst, channelPages(db, category, label, group.name, group.count));
    }
    std::printf("slowest channel page read: %.1f ms (goal 50 ms)\n", worst);

    const int series = QCoro::waitFor(db.countSeries());
    std::printf("series: %d\n", series);
    double seriesFirst = 0;
    double seriesLater = 0;
    QList<GroupCount> seriesGroups = QCoro::waitFor(db.getSeriesGroups(GroupOrder::nameAsc));
    std::sort(seriesGroups.begin(), seriesGroups.end(),
              [](const GroupCount& a, const GroupCount& b) { return a.count > b.count; });
    QList<std::optional<QString>> groups{std::nullopt};
    if (!seriesGroups.isEmpty()) groups << seriesGroups.first().name;
    for (const auto& group : groups) {
        const int count = group ? seriesGroups.first().count : series;
        for (const auto& [label, order] : kSeriesOrders) {
            std::printf("  series %-16s %-30s", label,
                        group ? qPrintable(group->left(28)) : "(all)");
            const double whole = slowest([&] { QCoro::waitFor(db.getSeriesList(group, order)); });
            std::printf(" getSeriesList %.1f ms |", whole);
            for (int offset : offsetsFor(std::min(count, 500))) {
                const double ms =
                    slowest([&] { QCoro::waitFor(db.getSeriesPage(group, order, offset)); });
                (offset == 0 ? seriesFirst : seriesLater) =
                    std::max(offset == 0 ? seriesFirst : seriesLater, ms);
                std::printf(" @%d %.1f ms", offset, ms);
            }
            std::printf("\n");
        }
    }
    std::printf("slowest series page: first %.1f ms (goal 100 ms), later %.1f ms (goal 50 ms)\n",
                seriesFirst, seriesLater);

    // Opening an M3U series the first time: its episodes come from a scan of the playlist's
    // cached download and are stored; later openings read them from the store.
    const QList<Playlist> playlists = QCoro::waitFor(db.getPlaylists());
    const QList<SeriesItem> some =
        QCoro::waitFor(db.getSeriesPage(std::nullopt, SeriesOrder::titleAsc, 120));
    if (playlists.isEmpty() || playlists.first().type != PlaylistType::m3u || some.isEmpty())
        return 0;
    PlaylistParserService parser;
    const SeriesItem& opened = some.first();
    QElapsedTimer scanClock;
    scanClock.start();
    const QList<ChannelItem> episodes =
        QCoro::waitFor(parser.fetchM3uSeriesEpisodes(playlists.first(), opened.seriesId));
    const double scanMs = double(scanClock.nsecsElapsed()) / 1e6;
    QCoro::waitFor(db.replaceSeriesEpisodes(opened.seriesId, episodes));
    const double storedMs = double(scanClock.nsecsElapsed()) / 1e6;
    const double later = slowest([&] {
        const QList<int> seasons = QCoro::waitFor(db.getSeasons(opened.seriesId));
        if (!seasons.isEmpty()) QCoro::waitFor(db.getEpisodes(opened.seriesId, seasons.first()));
    });
    std::printf(
        "series \"%s\": first open scan %.0f ms (%lld episodes), stored by %.0f ms "
        "(goal 1000 ms); later open (seasons + first season) %.1f ms (goal 50 ms)\n",
        qPrintable(opened.title), scanMs, qlonglong(episodes.size()), storedMs, later);
    return 0;
}
