// Feeds arbitrary bytes through the M3U line pipeline (splitting, decoding, line rules,
// classification, batching, series rows, JSON lines) and checks what must hold for any input:
// no crash or sanitizer report, the same records however the body is cut into chunks, JSON
// lines identical to the record's map form, and classification that is pure.
#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

#include "core/utils/error.h"
#include "data/models/map_form.h"
#include "data/services/playlist_parser/channel_json_line.h"
#include "data/services/playlist_parser/entry_classifier.h"
#include "data/services/playlist_parser/line_splitter.h"
#include "data/services/playlist_parser/m3u_line_parser.h"

using namespace stellacast;

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// The records of a body fed in chunks of the given size, or the failure text.
QList<ChannelItem> run(const char* data, size_t size, size_t chunk, QString& failure) {
    QList<ChannelItem> records;
    M3uLineParser parser(QStringLiteral("f"),
                         [&](QList<ChannelItem> batch) { records.append(std::move(batch)); });
    LineSplitter splitter([&](QStringView line) { parser.parseLine(line); }, 4096);
    try {
        for (size_t at = 0; at < size; at += chunk)
            splitter.feed(data + at, qsizetype(std::min(chunk, size - at)));
        splitter.finish();
    } catch (const Error& error) {
        failure = error.message();
        return records;
    }
    parser.flush();
    if (parser.headerSeen()) parser.sendSeriesRows();
    return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const size_t chunk = 1 + bytes[0] % 17;
    const char* data = reinterpret_cast<const char*>(bytes + 1);
    --size;

    QString wholeFailure;
    QString chunkedFailure;
    const QList<ChannelItem> whole = run(data, size, size ? size : 1, wholeFailure);
    const QList<ChannelItem> chunked = run(data, size, chunk, chunkedFailure);
    check(wholeFailure == chunkedFailure, "chunking changes the failure");
    check(whole == chunked, "chunking changes the records");

    for (const ChannelItem& item : whole) {
        QByteArray line;
        appendChannelJsonLine(line, item);
        check(line == toJsonLine(item.toJson()) + '\n', "JSON line differs from the map form");
        check(item.category != ContentCategory::episode, "episode category stored");
        if (item.category != ContentCategory::series) {
            const ChannelInfo again = classify(
                item.groupName ? std::optional<QStringView>(*item.groupName) : std::nullopt,
                item.streamUrl, item.name);
            check(again.category == item.category, "classification is not repeatable");
        }
    }

    // The classifier on three raw texts cut from the input.
    const QString text = QString::fromUtf8(data, qsizetype(size));
    const auto parts = text.split(QChar(u'\x01'));
    const QString group = parts.value(0);
    const QString url = parts.value(1);
    const QString name = parts.value(2);
    const ChannelInfo info = classify(group, url, name);
    check(info == classify(group, url, name), "classification is not pure");
    if (info.category == ContentCategory::series) {
        check(info.seriesTitle.has_value() && info.season && info.episode, "series without title");
        check(!info.seriesTitle->isEmpty() || name.isEmpty(), "empty title for a named entry");
    }
    return 0;
}
