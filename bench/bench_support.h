#pragma once

// Pieces the benchmarks share: a store without secrets and an in-thread M3U file parse.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFile>
#include <functional>

#include "data/services/playlist_parser/line_splitter.h"
#include "data/services/playlist_parser/m3u_line_parser.h"
#include "data/services/secure_store.h"

namespace stellacast::bench {

// Benchmarks never store passwords.
class NoSecrets : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString&) override { co_return std::nullopt; }
    QCoro::Task<void> write(const QString&, const QString&) override { co_return; }
    QCoro::Task<void> remove(const QString&) override { co_return; }
};

// Parses an M3U file on the calling thread, handing every batch (series rows last) to onBatch.
// Returns false when the file cannot be read.
inline bool parseFileInline(const QString& path, const QString& playlistId,
                            const std::function<void(QList<ChannelItem>)>& onBatch) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    M3uLineParser parser(playlistId, onBatch);
    LineSplitter splitter([&](QStringView line) { parser.parseLine(line); });
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (qint64 read; (read = file.read(buffer.data(), buffer.size())) > 0;)
        splitter.feed(buffer.constData(), read);
    splitter.finish();
    parser.flush();
    parser.sendSeriesRows();
    return true;
}

}  // namespace stellacast::bench
