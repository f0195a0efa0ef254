#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "data/models/channel.h"
#include "data/services/playlist_parser/entry_classifier.h"

namespace stellacast {

// The deterministic 64-bit hash (FNV-1a over UTF-8) behind series-row ids, in decimal.
QString seriesTitleHash(const QString& title);

// Turns the lines of one M3U playlist, in order, into entry records sent in batches of 500, and
// gathers series episodes into one series row per series title, sent in chunks of 200 at the end.
// One parser per parse; it lives on the parse's worker thread.
class M3uLineParser {
public:
    using BatchSink = std::function<void(QList<ChannelItem> batch)>;
    static constexpr int kBatchSize = 500;
    static constexpr int kSeriesChunkSize = 200;

    M3uLineParser(QString playlistId, BatchSink sink);

    // One classified entry as its address line completes it.
    struct Entry {
        QStringView url;
        const QString& name;
        const ChannelInfo& info;
        const std::optional<QString>& logo;
        const std::optional<QString>& group;
    };
    using EntrySink = std::function<void(const Entry& entry)>;
    // Hands every entry (episodes included) to the sink instead of making records: the episode
    // scan of a cached playlist reads it with exactly these rules.
    void setEntrySink(EntrySink sink) { m_entrySink = std::move(sink); }
    // With an entry sink: only entries whose name contains this text reach it. A series title
    // is always a part of its entry's name, so a scan for one series skips classifying the
    // rest of the file.
    void setNameFilter(QString text) { m_nameFilter = std::move(text); }

    void parseLine(QStringView line);
    // Sends the current batch when it holds any record.
    void flush();
    bool headerSeen() const { return m_headerSeen; }
    // Sends the series rows, in the order their series first appeared, in chunks of 200.
    void sendSeriesRows();

    int entryCount() const { return m_entryCounter; }
    qsizetype seriesCount() const { return qsizetype(m_series.size()); }

private:
    struct SeriesAgg {
        std::optional<QString> group;
        std::optional<QString> logo;
    };

    void readExtinf(QStringView line);
    void addressLine(QStringView line);
    QString sharedGroup(QStringView group);

    QString m_playlistId;
    BatchSink m_sink;
    EntrySink m_entrySink;
    QString m_nameFilter;
    std::optional<QString> m_pendingName;
    std::optional<QString> m_pendingLogo;
    std::optional<QString> m_pendingGroup;
    int m_entryCounter = 0;
    bool m_headerSeen = false;
    QList<ChannelItem> m_batch;
    std::vector<std::pair<QString, SeriesAgg>> m_series;  // insertion order
    QHash<QString, qsizetype> m_seriesIndex;
    QString m_lastGroup;  // consecutive entries mostly share a group: share its text too
};

}  // namespace stellacast
