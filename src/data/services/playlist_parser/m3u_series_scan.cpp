/*
 * Finds one series' episodes in the cached playlist file: 256 KiB reads go through the line
 * splitter into a line parser whose entry sink replaces record batches, so its batch sink does
 * nothing. The name filter skips lines before classifying them, and the sink keeps only series
 * entries whose title equals the series id.
 */
#include "data/services/playlist_parser/m3u_series_scan.h"

#include <QFile>

#include "core/utils/error.h"
#include "data/services/playlist_parser/line_splitter.h"
#include "data/services/playlist_parser/m3u_line_parser.h"

namespace stellacast {

QList<ChannelItem> scanM3uForSeries(const M3uSeriesLookupParams& params) {
    QList<ChannelItem> episodes;
    QFile file(params.cachePath);
    if (!file.exists()) return episodes;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the saved playlist: %1").arg(file.errorString()));

    // Ids are playlistId_hash_n, with n counting matches so far, so the third episode found ends
    // in "_2".
    const QString idPrefix = params.playlistId + u'_' + seriesTitleHash(params.seriesId) + u'_';
    M3uLineParser parser(params.playlistId, [](QList<ChannelItem>) {});
    parser.setNameFilter(params.seriesId);
    parser.setEntrySink([&](const M3uLineParser::Entry& entry) {
        if (entry.info.category != ContentCategory::series) return;
        // With no classified series title, the entry's own name is compared instead.
        const QString& title = entry.info.seriesTitle ? *entry.info.seriesTitle : entry.name;
        if (title != params.seriesId) return;
        ChannelItem record;
        record.id = idPrefix + QString::number(episodes.size());
        record.playlistId = params.playlistId;
        record.name = entry.name;
        record.streamUrl = entry.url.toString();
        // An empty logo text leaves logoUrl unset.
        if (entry.logo && !entry.logo->isEmpty()) record.logoUrl = entry.logo;
        record.groupName = entry.group;
        record.category = ContentCategory::series;
        record.seriesId = title;
        record.seriesTitle = title;
        record.season = entry.info.season;
        record.episode = entry.info.episode;
        episodes.append(std::move(record));
    });
    LineSplitter splitter([&parser](QStringView line) { parser.parseLine(line); });
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read < 0)
            throw Error(
                QStringLiteral("Cannot read the saved playlist: %1").arg(file.errorString()));
        if (read == 0) break;
        splitter.feed(chunk.constData(), read);
    }
    // Passes on a final line that had no terminator.
    splitter.finish();
    return episodes;
}

}  // namespace stellacast
