/*
 * Turns decoded M3U lines into channel records. Nothing is read until a line starts with "#EXTM3U"
 * or "#EXTINF". Tag lines set a pending name, logo and group, and the next address line uses them
 * and then clears them. When an entry callback is set, each matching entry goes straight to it.
 * Otherwise series entries are gathered into one row per title, which sendSeriesRows sends. Every
 * other entry becomes a ChannelItem in a batch, and the batch goes to the sink when it reaches
 * kBatchSize or when flush is called.
 */
#include "data/services/playlist_parser/m3u_line_parser.h"

#include <algorithm>

#include "data/services/playlist_parser/entry_classifier.h"
#include "data/services/playlist_parser/m3u_line_rules.h"
#include "data/services/playlist_parser/text_scan.h"

namespace stellacast {

// This is 64-bit FNV-1a over the title's UTF-8 bytes, so the same title gives the same row id on
// every parse.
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

// Consecutive entries with the same group share one QString instead of building a new one each
// time.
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
            // An #EXTGRP tag only fills a group that is missing or empty. A later #EXTINF replaces
            // the pending group anyway, with its own group-title or with none.
            if ((!m_pendingGroup || m_pendingGroup->isEmpty()) && !group->isEmpty())
                m_pendingGroup = sharedGroup(*group);
        }
        return;  // every other tag line carries nothing
    }
    // Lines that are neither tags nor addresses are skipped, and the pending values are kept.
    if (!m3u::isUrl(line)) return;  // pending values wait for the next address line
    addressLine(line);
    // Resetting here keeps one entry's name, logo and group from carrying over to the next entry.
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
    // The name filter applies only in entry-callback mode. It is a case-sensitive substring test,
    // and it runs before classification.
    if (m_entrySink && !m_nameFilter.isEmpty() && !name.contains(m_nameFilter)) return;
    const std::optional<QStringView> group =
        m_pendingGroup ? std::optional<QStringView>(*m_pendingGroup) : std::nullopt;
    ChannelInfo info = classify(group, line, name);
    if (m_entrySink) {
        // The callback gets entries of every category, series included, and bypasses the batch and
        // series aggregation.
        m_entrySink(Entry{line, name, info, m_pendingLogo, m_pendingGroup});
        return;
    }

    if (info.category == ContentCategory::series) {
        QString key = info.seriesTitle ? std::move(*info.seriesTitle) : name;
        auto found = m_seriesIndex.constFind(key);
        if (found == m_seriesIndex.cend()) {
            // The index maps each title to its slot in m_series, so rows keep the order in which
            // titles first appeared.
            found = m_seriesIndex.insert(key, qsizetype(m_series.size()));
            m_series.emplace_back(std::move(key), SeriesAgg{});
        }
        SeriesAgg& agg = m_series[size_t(*found)].second;
        // The first group that is not null and the first logo that is not empty win for the whole
        // series.
        if (!agg.group) agg.group = m_pendingGroup;
        if (!agg.logo && m_pendingLogo && !m_pendingLogo->isEmpty()) agg.logo = m_pendingLogo;
        return;
    }

    ChannelItem item;
    // playlist id, "_", the counter in decimal, built in place (this runs once per entry).
    char16_t digits[12];
    int count = 0;
    // Digits are collected least significant first and copied out in reverse. The count == 0 test
    // makes counter 0 produce "0", so playlist "p" with counter 42 gives "p_42".
    for (unsigned value = unsigned(m_entryCounter++); count == 0 || value > 0; value /= 10)
        digits[count++] = char16_t(u'0' + value % 10);
    item.id.resize(m_playlistId.size() + 1 + count);
    char16_t* out = reinterpret_cast<char16_t*>(item.id.data());
    std::copy_n(reinterpret_cast<const char16_t*>(m_playlistId.utf16()), m_playlistId.size(), out);
    out += m_playlistId.size();
    *out++ = u'_';
    while (count > 0) *out++ = digits[--count];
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
    // Swapping leaves m_batch empty but with reserved room for the next batch.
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
        // std::exchange sends the full chunk and leaves an empty one to keep filling.
        if (chunk.size() == kSeriesChunkSize) m_sink(std::exchange(chunk, {}));
    }
    if (!chunk.isEmpty()) m_sink(std::move(chunk));
    // Clearing both containers means a second call sends nothing.
    m_series.clear();
    m_seriesIndex.clear();
}

}  // namespace stellacast
