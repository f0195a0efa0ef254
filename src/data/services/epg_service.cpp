/*
 * Fetches the short programme guide of Xtream channels and derives the programme on air from it.
 * fetchShortEpg first looks in a cache keyed by playlist and stream, checked against the clock. On
 * a miss it requests get_short_epg through the service's own HTTP client and parses the body on a
 * worker thread. Both answers and failures are cached, for different spans. fetchNowPlaying reuses
 * it with a small limit and picks the programme whose window holds the clock's now.
 */
#include "data/services/epg_service.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include "core/network/source_http_client.h"
#include "data/models/channel.h"
#include "data/models/playlist.h"
#include "data/services/xtream/epg_listing.h"
#include "data/services/xtream/xtream_account.h"
#include "data/services/xtream/xtream_request.h"

namespace stellacast {

using namespace std::chrono_literals;

namespace {

// A fetched guide is served from the cache for 180 seconds; an empty answer after a failure is
// kept for 30.
constexpr qint64 kHitSeconds = 180;
constexpr qint64 kMissSeconds = 30;

// A guide request gives up after 8 s to connect or 12 s to receive.
SourceHttpSettings guideSettings() {
    SourceHttpSettings settings;
    settings.connectTimeout = 8s;
    settings.receiveTimeout = 12s;
    settings.sourceHeaders = false;
    return settings;
}

}  // namespace

EpgService::EpgService(QObject* parent)
    : QObject(parent),
      m_client(new SourceHttpClient(guideSettings(), this)),
      m_clock([] { return QDateTime::currentDateTimeUtc(); }) {}

QCoro::Task<QList<EpgProgram>> EpgService::fetchShortEpg(Playlist playlist, ChannelItem channel,
                                                         int limit) {
    if (playlist.type != PlaylistType::xtream || !channel.streamId) co_return {};
    // For example, playlist "p1" and stream "42" give "p1:42"; the limit is not part of the key.
    const QString key = playlist.id + u':' + *channel.streamId;
    // An entry is used only while its expiry is strictly later than now.
    if (const auto cached = m_cache.constFind(key);
        cached != m_cache.cend() && cached->expires > m_clock())
        co_return cached->programmes;

    XtreamAccount account = XtreamAccount::fromPlaylist(playlist);
    account.base = account.base.trimmed();
    const QUrl url = account.apiUrl(QStringLiteral("get_short_epg"),
                                    {{QStringLiteral("stream_id"), *channel.streamId},
                                     {QStringLiteral("limit"), QString::number(limit)}});
    std::optional<QList<EpgProgram>> programmes;
    try {
        auto fetch = fetchXtreamBody(m_client, url, 0ms);
        XtreamBody body = co_await fetch;
        // Parsing runs on a pool thread, off the calling thread.
        auto read = QtConcurrent::run(xtream::programmesFrom, std::move(body));
        programmes = co_await read;
    } catch (const std::exception&) {
        // Any std::exception from the fetch or the parse counts as a failure and is not passed on.
        programmes.reset();
    }
    if (!programmes) {
        m_cache.insert(key, CacheEntry{{}, m_clock().addSecs(kMissSeconds)});
        co_return {};
    }
    m_cache.insert(key, CacheEntry{*programmes, m_clock().addSecs(kHitSeconds)});
    co_return *programmes;
}

QCoro::Task<std::optional<EpgProgram>> EpgService::fetchNowPlaying(Playlist playlist,
                                                                   ChannelItem channel) {
    auto fetch = fetchShortEpg(std::move(playlist), std::move(channel), kNowPlayingLimit);
    const QList<EpgProgram> programmes = co_await fetch;
    const QDateTime now = m_clock();
    // On air means start <= now < end: a programme ending exactly now is skipped.
    for (const EpgProgram& programme : programmes)
        if (programme.start <= now && programme.end > now) co_return programme;
    co_return std::nullopt;
}

}  // namespace stellacast
