// The store's share of an ingest: parses a playlist file into memory first (not timed), then
// writes the records into an empty store exactly as an ingest does (store opened, rows of the
// playlist deleted, name-ordered indexes dropped, chunks of 2,000 in one transaction each,
// single-series groups cleaned up, the playlist stored with its refresh time, the indexes built
// again with the statistics after the load) and times only that, to the end of the build.
// ingest_bench.sh compares it with a full ingest of the same playlist.
//
// Usage: bench_ingest_store_only <playlist.m3u>   (XDG_DATA_HOME decides where the store goes)
//        bench_ingest_store_only --xtream <dir>     (an account written by gen_xtream_account.py:
//                                                    the three lists, each one batch, as loaded)
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <tuple>

#include "bench_support.h"
#include "core/utils/app_identity.h"
#include "core/utils/error.h"
#include "data/services/local_database_service.h"
#include "data/services/xtream/xtream_records.h"

using namespace stellacast;

namespace {

QList<QList<ChannelItem>> readBatches(const QString& path, const QString& playlistId) {
    QList<QList<ChannelItem>> batches;
    if (!bench::parseFileInline(path, playlistId,
                                [&](QList<ChannelItem> batch) { batches.append(batch); }))
        throw Error(QStringLiteral("cannot open ") + path);
    return batches;
}

XtreamBody readAnswer(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("cannot open ") + path);
    XtreamBody body;
    body.append(file.readAll());
    return body;
}

// The account's lists as an Xtream load delivers them: live, movies, series, one batch each.
QList<QList<ChannelItem>> readAccount(const QString& dir, const QString& playlistId) {
    const XtreamAccount account{QStringLiteral("http://127.0.0.1:1"), QStringLiteral("bench"),
                                QStringLiteral("bench")};
    QList<QList<ChannelItem>> batches;
    for (const auto& [kind, lists, categories] :
         {std::tuple{ContentCategory::live, "live_streams.json", "live_categories.json"},
          std::tuple{ContentCategory::movie, "vod_streams.json", "vod_categories.json"},
          std::tuple{ContentCategory::series, "series.json", "series_categories.json"}}) {
        const xtream::ItemListParams params{
            account, playlistId, kind,
            xtream::categoriesFrom(readAnswer(dir + u'/' + QLatin1String(categories)))};
        auto records = xtream::itemsFrom(readAnswer(dir + u'/' + QLatin1String(lists)), params);
        if (!records.isEmpty()) batches.append(std::move(records));
    }
    return batches;
}

QCoro::Task<double> store(QList<QList<ChannelItem>> batches, Playlist playlist) {
    bench::NoSecrets secrets;
    LocalDatabaseService db(secrets);
    // Timed from the open on, as an ingest's own figure is.
    QElapsedTimer clock;
    clock.start();
    auto open = db.database();
    co_await open;
    auto add = db.upsertPlaylist(playlist);
    co_await add;
    auto clear = db.replaceChannelsForPlaylist(playlist.id, {});
    co_await clear;
    auto begin = db.beginBulkLoad();
    co_await begin;
    QList<ChannelItem> pending;
    int start = 0;
    for (auto& batch : batches) {
        // Whole Xtream lists are written in chunks of 2,000, as an ingest does.
        for (qsizetype at = 0; at < batch.size(); at += 2000) {
            pending.append(batch.size() <= 2000 ? std::move(batch) : batch.mid(at, 2000));
            if (pending.size() >= 2000 ||
                (&batch == &batches.last() && at + 2000 >= batch.size())) {
                const int size = int(pending.size());
                auto write = db.insertChannelsChunk(std::exchange(pending, {}), start);
                co_await write;
                start += size;
            }
        }
    }
    const qint64 written = clock.nsecsElapsed();
    auto cleanup = db.cleanupFakeSeriesGroups(playlist.id);
    co_await cleanup;
    auto loaded = db.upsertPlaylist(playlist.copyWith({.lastRefreshedAt = Timestamp::now()}));
    co_await loaded;
    const qint64 stored = clock.nsecsElapsed();
    auto end = db.endBulkLoad();
    co_await end;
    auto indexes = db.waitForIndexes();
    co_await indexes;
    std::printf("  open + chunks %.2f s, cleanup %.2f s, index build + statistics after the load "
                "%.2f s\n",
                double(written) / 1e9, double(stored - written) / 1e9,
                double(clock.nsecsElapsed() - stored) / 1e9);
    co_return double(clock.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    applyAppIdentity();
    const bool xtream = argc == 3 && QByteArray(argv[1]) == "--xtream";
    if (argc < 2 || (argc == 3 && !xtream)) {
        std::fprintf(stderr, "usage: bench_ingest_store_only <playlist.m3u> | --xtream <dir>\n");
        return 2;
    }
    Playlist playlist;
    playlist.id = QStringLiteral("bench");
    playlist.name = QStringLiteral("Bench");
    playlist.m3uUrl = QStringLiteral("http://127.0.0.1/bench.m3u");
    playlist.createdAt = Timestamp::now();
    const auto batches = xtream ? readAccount(QString::fromLocal8Bit(argv[2]), playlist.id)
                                : readBatches(QString::fromLocal8Bit(argv[1]), playlist.id);
    qsizetype rows = 0;
    for (const auto& batch : batches) rows += batch.size();
    const double seconds = QCoro::waitFor(store(batches, playlist));
    std::printf("store only: %lld rows in %.3f s, %.0f rows/s (chunks of 2000)\n", qlonglong(rows),
                seconds, double(rows) / seconds);
    return 0;
}
