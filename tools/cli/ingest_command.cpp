// stellacast-cli ingest <http-url|file> [--name NAME]
// stellacast-cli ingest --xtream HOST USERNAME PASSWORD [--name NAME]
// Stores a new playlist (an M3U source, or an Xtream Codes account given as such or as an
// Xtream-style link) and loads it through the player's playlist manager, as a refresh in the
// app does: on the manager's serial chain, its rows deleted, the parsed entries written in the
// manager's chunks (each in its own transaction), single-series groups cleaned up, and the
// last-refresh time set. Other playlists stay loaded.
// Progress goes to stderr (one live line on a terminal); the last line sums the run up.

#include <unistd.h>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>
#include <cstdio>
#include <memory>
#include <utility>

#include "cli_command.h"
#include "cli_manager.h"
#include "cli_store.h"
#include "core/utils/error.h"
#include "core/utils/xtream_link.h"
#include "data/services/playlist_parser_service.h"
#include "presentation/providers/playlist_operation_chains.h"
#include "presentation/providers/playlists_notifier.h"
#include "stall_meter.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage =
    "ingest <http-url|file> [--name NAME] | ingest --xtream HOST USERNAME PASSWORD [--name NAME]";

// What one ingest has seen of the batches it handed to the manager.
struct Ingest {
    qsizetype received = 0;
    qsizetype seriesRows = 0;
    bool terminal = isatty(fileno(stderr)) != 0;
    qsizetype lastReported = 0;
    // Time spent inside the manager's batch step, which is where its chunk writes happen: tells
    // store time from parse time.
    qint64 storeNanoseconds = 0;
    bool finished = false;

    // The manager writes whole chunks as they fill, so while the source runs the rows saved
    // are the received ones down to a whole chunk; at the end, all of them.
    qsizetype saved() const {
        if (finished) return received;
        return received - received % PlaylistsNotifier::kChunkEntries;
    }

    void report(bool last = false) {
        if (terminal) {
            std::fprintf(stderr, "\rreceived %lld, saved %lld%s", qlonglong(received),
                         qlonglong(saved()), last ? "\n" : "");
        } else if (last || received - lastReported >= 50000) {
            std::fprintf(stderr, "received %lld, saved %lld\n", qlonglong(received),
                         qlonglong(saved()));
        } else {
            return;
        }
        lastReported = received;
        std::fflush(stderr);
    }
};

// Counts and times each batch on its way to the manager.
QCoro::Task<void> passBatch(std::shared_ptr<Ingest> ingest, PlaylistsNotifier::BatchSink sink,
                            QList<ChannelItem> batch) {
    for (const ChannelItem& item : std::as_const(batch))
        if (item.category == ContentCategory::series && item.streamUrl.isEmpty())
            ++ingest->seriesRows;
    ingest->received += batch.size();
    QElapsedTimer clock;
    clock.start();
    co_await sink(std::move(batch));
    ingest->storeNanoseconds += clock.nsecsElapsed();
    ingest->report();
}

// The entries of a playlist file on this device, through the parse worker, kept in the
// playlist's cache file as a download would be.
QCoro::Task<void> parseFile(QString path, QString playlistId,
                            PlaylistParserService::BatchCallback callback) {
    PlaylistParserService parser;
    QString cachePath =
        PlaylistParserService::m3uCachePath(playlistId);  // docs/coroutines.md, rule 1
    co_await parser.parseLocalFile(std::move(path), std::move(playlistId), std::move(cachePath),
                                   std::move(callback), PlaylistParserService::Collect::none);
}

QCoro::Task<void> fetchPlaylist(Playlist playlist, PlaylistParserService::BatchCallback callback) {
    PlaylistParserService parser;
    co_await parser.fetchAndParse(std::move(playlist), std::move(callback),
                                  PlaylistParserService::Collect::none);
}

// "--xtream HOST USERNAME PASSWORD", removed from args; nothing when the option is not given.
std::optional<XtreamCredentials> takeXtreamAccount(QStringList& args) {
    const qsizetype at = args.indexOf(QStringLiteral("--xtream"));
    if (at < 0) return std::nullopt;
    if (at + 3 >= args.size()) throw Error(QStringLiteral("usage: %1").arg(QLatin1String(kUsage)));
    XtreamCredentials account{args.at(at + 1).trimmed(), args.at(at + 2).trimmed(),
                              args.at(at + 3).trimmed()};
    args.remove(at, 4);
    return account;
}

QCoro::Task<int> ingestCommand(QStringList args) {
    const std::optional<QString> givenName = takeOptional(args, QStringLiteral("--name"));
    std::optional<XtreamCredentials> account = takeXtreamAccount(args);
    QString source;
    if (account) {
        expectPositional(args, 0, kUsage);
    } else {
        expectPositional(args, 1, kUsage);
        source = args.first();
        // A pasted Xtream-style link becomes the account, as adding a playlist does.
        account = tryExtractXtreamCredentials(source);
    }
    const bool http = account || isPlaylistAddress(source);
    if (http && !account) PlaylistParserService::checkM3uAddress(source);
    if (!http && !QFileInfo(source).isFile())
        throw Error(QStringLiteral("No such playlist file: %1").arg(source));

    QElapsedTimer clock;
    clock.start();
    const StallMeter stalls;
    // The player's own state container: its store (an account's password goes to the keyring;
    // the row keeps it only without one) and its playlist manager.
    const auto container = openManagerContainer();
    // A command-line import refreshes nothing else: the once-per-run automatic refresh of the
    // stored playlists counts as done.
    container->operationChains().takeAutomaticRefreshCheck();
    LocalDatabaseService& db = container->service<LocalDatabaseService>();

    Playlist playlist;
    playlist.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    playlist.name =
        givenName && !givenName->trimmed().isEmpty() ? *givenName : randomPlaylistName();
    playlist.createdAt = Timestamp::now();
    if (account) {
        playlist.type = PlaylistType::xtream;
        playlist.xtreamHost = account->baseUrl;
        playlist.xtreamUsername = account->username;
        playlist.xtreamPassword = account->password;
    } else {
        playlist.type = PlaylistType::m3u;
        // A file is stored by its file address, which records where the entries came from; the
        // player itself only downloads http(s) addresses, so it does not refresh such a playlist.
        playlist.m3uUrl =
            http ? source : QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath()).toString();
    }
    auto add = db.upsertPlaylist(playlist);
    co_await add;
    PlaylistsNotifier* notifier = container->playlists();
    auto listed = notifier->firstListLoaded();
    co_await listed;
    notifier = container->playlists();

    auto ingest = std::make_shared<Ingest>();
    const QString file = http ? QString() : source;
    PlaylistsNotifier::EntrySource entries = [ingest, file,
                                              playlist](PlaylistsNotifier::BatchSink sink) {
        PlaylistParserService::BatchCallback counted = [ingest, sink](QList<ChannelItem> batch) {
            return passBatch(ingest, sink, std::move(batch));
        };
        if (file.isEmpty()) return fetchPlaylist(playlist, std::move(counted));
        return parseFile(file, playlist.id, std::move(counted));
    };
    std::optional<PlaylistRefreshResult> outcome;
    QObject::connect(notifier, &PlaylistsNotifier::refreshResults, notifier,
                     [&outcome](const PlaylistRefreshResult& result) {
                         if (!result.isProgress()) outcome = result;
                     });
    try {
        auto load = notifier->refreshPlaylistFrom(playlist, std::move(entries));
        co_await load;
        if (!outcome) throw Error(QStringLiteral("The load ended without a result"));
        if (!outcome->isSuccess()) throw Error(outcome->message().value_or(QString()));
    } catch (const Error&) {
        if (ingest->terminal && ingest->received > 0) std::fputc('\n', stderr);
        throw;
    }
    ingest->finished = true;
    ingest->report(true);
    const double loadedSeconds = double(clock.nsecsElapsed()) / 1e9;
    auto indexes = db.waitForIndexes();
    co_await indexes;

    std::fprintf(stderr, "event loop: longest gap %.0f ms (busy %.0f ms)\n",
                 stalls.longestMilliseconds(), stalls.busiestMilliseconds());
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const qsizetype entryCount = ingest->received - ingest->seriesRows;
    std::fprintf(stderr,
                 "ingested %s: %lld entries, %lld series rows, %.2f s, %.0f entries/s "
                 "(chunk writes %.2f s; loaded after %.2f s, then the indexes were built)\n",
                 qPrintable(playlist.id), qlonglong(entryCount), qlonglong(ingest->seriesRows),
                 seconds, seconds > 0 ? double(entryCount) / seconds : 0.0,
                 double(ingest->storeNanoseconds) / 1e9, loadedSeconds);
    co_return 0;
}

CliCommandRegistration registration{{"ingest", kUsage, ingestCommand}};

}  // namespace
}  // namespace stellacast::cli
