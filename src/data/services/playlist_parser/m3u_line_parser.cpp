#include "data/services/playlist_parser/m3u_line_parser.h"

#include "data/services/playlist_parser/entry_classifier.h"
#include "data/services/playlist_parser/m3u_line_rules.h"
#include "data/services/playlist_parser/text_scan.h"

namespace stellacast {

QString seriesTitleHash(const QString& title) {
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : title.toUtf8()) {
        hash ^= quint64(uchar(byte));
        hash *= 1099511628211ULL;
    }
    return QString::number(hash);
}

M3uLineParser::M3uLineParser(QString playlistId, BatchSink sink)
    : m_playlistId(std::move(playlistId)), m_sink(std::move(sink)) {
    m_batch.reserve(kBatchSize);
}

QString M3uLineParser::sharedGroup(QStringView group) {
    if (group != m_lastGroup) m_lastGroup = group.toString();
    return m_lastGroup;
}

void M3uLineParser::parseLine(QStringView line) {
    if (line.isEmpty()) return;
    if (!m_headerSeen) {
        if (!text::startsWith(line, u"#EXTM3U") && !text::startsWith(line, u"#EXTINF")) return;
        m_headerSeen = true;
    }
    if (line[0] == u'#') {
        if (text::startsWith(line, u"#EXTINF:")) {
            readExtinf(line);
        } else if (const auto group = m3u::extgrpGroup(line)) {
            if ((!m_pendingGroup || m_pendingGroup->isEmpty()) && !group->isEmpty())
                m_pendingGroup = sharedGroup(*group);
        }
        return;  // every other tag line carries nothing
    }
    if (!m3u::isUrl(line)) return;  // pending values wait for the next address line
    addressLine(line);
    m_pendingName.reset();
    m_pendingLogo.reset();
    m_pendingGroup.reset();
}

void M3uLineParser::readExtinf(QStringView line) {
    const auto attributes = m3u::readExtinfAttributes(line);
    if (attributes.name)
        m_pendingName = attributes.name->toString();
    else
        m_pendingName = m3u::extinfoName(line);
    m_pendingLogo =
        attributes.logo ? std::optional<QString>(attributes.logo->toString()) : std::nullopt;
    m_pendingGroup =
        attributes.group ? std::optional<QString>(sharedGroup(*attributes.group)) : std::nullopt;
}

void M3uLineParser::addressLine(QStringView line) {
    const QString name =
        m_pendingName && !m_pendingName->isEmpty() ? *m_pendingName : m3u::nameFromUrl(line);
    const std::optional<QStringView> group =
        m_pendingGroup ? std::optional<QStringView>(*m_pendingGroup) : std::nullopt;
    ChannelInfo info = classify(group, line, name);

    if (info.category == ContentCategory::series) {
        QString key = info.seriesTitle ? std::move(*info.seriesTitle) : name;
        auto found = m_seriesIndex.constFind(key);
        if (found == m_seriesIndex.cend()) {
            found = m_seriesIndex.insert(key, qsizetype(m_series.size()));
            m_series.emplace_back(std::move(key), SeriesAgg{});
        }
        SeriesAgg& agg = m_series[size_t(*found)].second;
        if (!agg.group) agg.group = m_pendingGroup;
        if (!agg.logo && m_pendingLogo && !m_pendingLogo->isEmpty()) agg.logo = m_pendingLogo;
        return;
    }

    ChannelItem item;
    item.id.reserve(m_playlistId.size() + 12);
    item.id.append(m_playlistId).append(u'_').append(QString::number(m_entryCounter++));
    item.playlistId = m_playlistId;
    item.name = name;
    item.streamUrl = line.toString();
    item.category = info.category;
    if (m_pendingLogo && !m_pendingLogo->isEmpty()) item.logoUrl = std::move(m_pendingLogo);
    item.groupName = m_pendingGroup;
    m_batch.append(std::move(item));
    if (m_batch.size() >= kBatchSize) flush();
}

void M3uLineParser::flush() {
    if (m_batch.isEmpty()) return;
    QList<ChannelItem> batch;
    batch.reserve(kBatchSize);
    batch.swap(m_batch);
    m_sink(std::move(batch));
}

void M3uLineParser::sendSeriesRows() {
    QList<ChannelItem> chunk;
    for (auto& [title, agg] : m_series) {
        ChannelItem row;
        row.id = m_playlistId + QStringLiteral("_series_") + seriesTitleHash(title);
        row.playlistId = m_playlistId;
        row.name = title;
        row.category = ContentCategory::series;
        row.logoUrl = agg.logo;
        row.groupName = agg.group;
        row.seriesId = title;
        row.seriesTitle = title;
        chunk.append(std::move(row));
        if (chunk.size() == kSeriesChunkSize) m_sink(std::exchange(chunk, {}));
    }
    if (!chunk.isEmpty()) m_sink(std::move(chunk));
    m_series.clear();
    m_seriesIndex.clear();
}

}  // namespace stellacast
