// stellacast-cli ingest <http-url|file> [--name NAME]
// stellacast-cli ingest --xtream HOST USERNAME PASSWORD [--name NAME]
// Stores a new playlist (an M3U source, or an Xtream Codes account given as such or as an
// Xtream-style link) and loads it as the player's playlist manager does: its rows are
// deleted, the parsed entries are written in chunks of at least 2,000 (each chunk in its own
// transaction), single-series groups are cleaned up, and the last-refresh time is set.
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
#include "cli_store.h"
#include "core/utils/error.h"
#include "core/utils/xtream_link.h"
#include "data/services/playlist_parser_service.h"
#include "stall_meter.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage =
    "ingest <http-url|file> [--name NAME] | ingest --xtream HOST USERNAME PASSWORD [--name NAME]";
constexpr qsizetype kChunkEntries = 2000;

// The running state of one ingest, shared with the batch callback.
struct Ingest {
    LocalDatabaseService* db = nullptr;
    QString playlistId;
    QList<ChannelItem> pending;
    qsizetype received = 0;
    qsizetype saved = 0;
    qsizetype seriesRows = 0;
    int nextStartIndex = 0;
    // A chunk the store refused: the parse goes on, but the ingest must not end as a success
    // with entries silently missing.
    std::optional<QString> storeFailure;
    bool terminal = isatty(fileno(stderr)) != 0;
    qsizetype lastReported = 0;
    qint64 storeNanoseconds = 0;  // time the chunk writes took, to tell store from parse time

    void report(bool last = false) {
        if (terminal) {
            std::fprintf(stderr, "\rreceived %lld, saved %lld%s", qlonglong(received),
                         qlonglong(saved), last ? "\n" : "");
        } else if (last || received - lastReported >= 50000) {
            std::fprintf(stderr, "received %lld, saved %lld\n", qlonglong(received),
                         qlonglong(saved));
        } else {
            return;
        }
        lastReported = received;
        std::fflush(stderr);
    }
};

QCoro::Task<void> savePending(std::shared_ptr<Ingest> ingest) {
    if (ingest->pending.isEmpty()) co_return;
    QList<ChannelItem> chunk = std::exchange(ingest->pending, {});
    const int start = ingest->nextStartIndex;
    const qsizetype size = chunk.size();
    try {
        QElapsedTimer clock;
        clock.start();
        auto write = ingest->db->insertChannelsChunk(std::move(chunk), start);
        co_await write;
        ingest->storeNanoseconds += clock.nsecsElapsed();
    } catch (const Error& error) {
        ingest->storeFailure = error.message();
        co_return;
    }
    ingest->nextStartIndex += int(size);
    ingest->saved += size;
}

QCoro::Task<void> onBatch(std::shared_ptr<Ingest> ingest, QList<ChannelItem> batch) {
    for (const ChannelItem& item : std::as_const(batch))
        if (item.category == ContentCategory::series && item.streamUrl.isEmpty())
            ++ingest->seriesRows;
    ingest->received += batch.size();
    // An Xtream account delivers each list whole: it is written in chunks like any other
    // batches, so no single step (copying, writing or freeing 100,000+ records) holds up the
    // event loop.
    for (qsizetype at = 0; at < batch.size(); at += kChunkEntries) {
        // Once the store has refused a chunk the ingest fails anyway: later records are counted
        // but not kept, so memory stays bounded.
        if (ingest->storeFailure) break;
        if (batch.size() <= kChunkEntries)
            ingest->pending.append(std::move(batch));
        else
            ingest->pending.append(batch.mid(at, kChunkEntries));
        if (ingest->pending.size() >= kChunkEntries) {
            auto save = savePending(ingest);
            co_await save;
        }
    }
    ingest->report();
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
    // An account's password goes to the keyring (the row keeps it only without one).
    const auto store = account ? openStoreWithKeyring(StoreUse::write) : openStore(StoreUse::write);
    LocalDatabaseService& db = store->db();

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
    auto clear = db.replaceChannelsForPlaylist(playlist.id, {});
    co_await clear;

    auto ingest = std::make_shared<Ingest>();
    ingest->db = &db;
    ingest->playlistId = playlist.id;
    PlaylistParserService::BatchCallback callback = [ingest](QList<ChannelItem> batch) {
        return onBatch(ingest, std::move(batch));
    };
    PlaylistParserService parser;
    try {
        if (http) {
            auto parse =
                parser.fetchAndParse(playlist, callback, PlaylistParserService::Collect::none);
            co_await parse;
        } else {
            auto parse = parser.parseLocalFile(source, playlist.id,
                                               PlaylistParserService::m3uCachePath(playlist.id),
                                               callback, PlaylistParserService::Collect::none);
            co_await parse;
        }
        auto rest = savePending(ingest);
        co_await rest;
        if (ingest->storeFailure) throw Error(*ingest->storeFailure);
    } catch (const Error&) {
        if (ingest->terminal && ingest->received > 0) std::fputc('\n', stderr);
        throw;
    }
    auto cleanup = db.cleanupFakeSeriesGroups(playlist.id);
    co_await cleanup;
    auto loaded = db.upsertPlaylist(playlist.copyWith({.lastRefreshedAt = Timestamp::now()}));
    co_await loaded;
    ingest->report(true);

    std::fprintf(stderr, "event loop: longest gap %.0f ms (busy %.0f ms)\n",
                 stalls.longestMilliseconds(), stalls.busiestMilliseconds());
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const qsizetype entries = ingest->received - ingest->seriesRows;
    std::fprintf(stderr,
                 "ingested %s: %lld entries, %lld series rows, %.2f s, %.0f entries/s "
                 "(chunk writes %.2f s)\n",
                 qPrintable(playlist.id), qlonglong(entries), qlonglong(ingest->seriesRows),
                 seconds, seconds > 0 ? double(entries) / seconds : 0.0,
                 double(ingest->storeNanoseconds) / 1e9);
    co_return 0;
}

CliCommandRegistration registration{{"ingest", kUsage, ingestCommand}};

}  // namespace
}  // namespace stellacast::cli
