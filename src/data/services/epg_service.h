#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

#include "data/models/epg_program.h"

namespace stellacast {

struct ChannelItem;
struct Playlist;
class SourceHttpClient;

// The short programme guide of live channels of Xtream Codes accounts. Answers are kept for
// 180 seconds and failures remembered for 30, since every visible channel's now-playing line
// asks for its guide. One instance serves the whole application. No call fails.
class EpgService : public QObject {
    Q_OBJECT
public:
    static constexpr int kGuideSheetLimit = 10;
    static constexpr int kNowPlayingLimit = 4;

    explicit EpgService(QObject* parent = nullptr);

    // Sorted by start; empty for an M3U playlist or a channel without a stream id.
    QCoro::Task<QList<EpgProgram>> fetchShortEpg(Playlist playlist, ChannelItem channel, int limit);
    // The programme on air now, or none.
    QCoro::Task<std::optional<EpgProgram>> fetchNowPlaying(Playlist playlist, ChannelItem channel);

    // The clock the cache and now-playing read (UTC); tests move it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    SourceHttpClient* client() const { return m_client; }

private:
    struct CacheEntry {
        QList<EpgProgram> programmes;
        QDateTime expires;
    };

    SourceHttpClient* m_client;
    QHash<QString, CacheEntry> m_cache;
    std::function<QDateTime()> m_clock;
};

}  // namespace stellacast
