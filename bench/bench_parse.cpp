// M3U parse benchmark: the worker pipeline (read, split, decode, parse, classify, batch, hand
// over to the event loop) on a playlist file, and the same pipeline on one thread without the
// hand-over, to show what the threads cost.
//
// Usage: bench_parse <playlist.m3u> [runs=3]
// Make playlists with: python3 gen_m3u.py 500000 /tmp/p500k.m3u --seed 42
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

#include "bench_support.h"
#include "core/utils/app_identity.h"
#include "core/utils/error.h"
#include "data/services/playlist_parser_service.h"

using namespace stellacast;

namespace {

// Totals for one parse run: every item handed over in a batch counts as a record, and each one
// with an empty stream URL also counts as a series row.
struct Counts {
    qsizetype records = 0;
    qsizetype seriesRows = 0;
};

// The batch callback of the worker parse adds the batch to the shared totals and finishes without
// suspending.
QCoro::Task<void> count(std::shared_ptr<Counts> counts, QList<ChannelItem> batch) {
    counts->records += batch.size();
    for (const auto& item : batch) counts->seriesRows += item.streamUrl.isEmpty();
    co_return;
}

QCoro::Task<void> parseWithWorker(QString path, std::shared_ptr<Counts> counts) {
    PlaylistParserService service;
    // The lambda holds its own copy of the shared pointer, so the totals stay alive as long as the
    // service keeps the callback.
    PlaylistParserService::BatchCallback callback = [counts](QList<ChannelItem> batch) {
        return count(counts, std::move(batch));
    };
    try {
        auto parse = service.parseLocalFile(path, QStringLiteral("bench"), QString(), callback,
                                            PlaylistParserService::Collect::none);
        co_await parse;
    } catch (const Error& error) {
        std::fprintf(stderr, "parse failed: %s\n", qPrintable(error.message()));
    }
}

// Same counting as the worker path, but inline through bench::parseFileInline; a file it cannot
// open just leaves both totals at zero.
Counts parseInline(const QString& path) {
    Counts counts;
    bench::parseFileInline(path, QStringLiteral("bench"), [&](QList<ChannelItem> batch) {
        counts.records += batch.size();
        for (const auto& item : batch) counts.seriesRows += item.streamUrl.isEmpty();
    });
    return counts;
}

qsizetype sourceEntries(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    qsizetype n = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        n += line.startsWith("http://") || line.startsWith("https://");
    }
    return n;
}

// The rate is source entries over seconds, for example 500000 entries in 2.5 s print 200000
// entries/s.
void print(const char* what, double seconds, qsizetype entries, const Counts& counts) {
    std::printf("%-26s %7.3f s  %9.0f source entries/s  (%lld records, %lld series rows)\n", what,
                seconds, double(entries) / seconds, qlonglong(counts.records),
                qlonglong(counts.seriesRows));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    applyAppIdentity();
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_parse <playlist.m3u> [runs=3]\n");
        return 2;
    }
    const QString path = args.at(0);
    // toInt gives 0 for text that is not a number, so a bad runs argument makes the loop do
    // nothing.
    const int runs = args.size() > 1 ? args.at(1).toInt() : 3;
    const qsizetype entries = sourceEntries(path);
    std::printf("file %s: %.1f MB, %lld entries; %d runs each; %d cores\n", qPrintable(path),
                double(QFileInfo(path).size()) / 1e6, qlonglong(entries), runs,
                QThread::idealThreadCount());
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        // A fresh Counts each run, so totals never carry over from the previous run.
        auto counts = std::make_shared<Counts>();
        QCoro::waitFor(parseWithWorker(path, counts));
        print("worker + event loop", double(clock.nsecsElapsed()) / 1e9, entries, *counts);

        // The inline parse is timed right after the worker parse, with the same clock restarted.
        clock.restart();
        const Counts inlineCounts = parseInline(path);
        print("one thread, no hand-over", double(clock.nsecsElapsed()) / 1e9, entries,
              inlineCounts);
    }
    return 0;
}
