#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <functional>
#include <optional>

#include "data/models/channel.h"

namespace stellacast {

struct Playlist;
class SourceHttpClient;

// The player API load of an Xtream Codes account: login check, the three category lists, then
// live streams, movies and series, each fetched at the same time as its siblings. Answers are
// parsed and turned into records on worker threads, so even a list of 100,000+ movies never
// holds up the event loop.
class XtreamClient {
public:
    using BatchCallback = std::function<QCoro::Task<void>(QList<ChannelItem> batch)>;

    explicit XtreamClient(SourceHttpClient* client) : m_client(client) {}

    // Calls onBatch once per non-empty list (live, then movies, then series) and waits for it.
    // The records are also gathered into the answer when collect is true. Fails with Error.
    QCoro::Task<QList<ChannelItem>> load(Playlist playlist, BatchCallback onBatch, bool collect);

    // The account's expiry date; none for every failure.
    QCoro::Task<std::optional<QDateTime>> accountExpiry(Playlist playlist);

private:
    SourceHttpClient* m_client;
};

// Hands a list to a worker thread to be freed there: freeing 100,000+ records takes longer than
// the event loop may stall.
void releaseOffLoop(QList<ChannelItem> records);

}  // namespace stellacast
