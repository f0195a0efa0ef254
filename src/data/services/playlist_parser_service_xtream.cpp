// The Xtream Codes side of PlaylistParserService: the account load, expiry, series episodes and
// details. Answers are parsed on worker threads. The series episodes fail when the server cannot
// be reached or answers an error, so that the series page can say so and offer a retry; the
// other calls answer nothing or an empty list on failure.
#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include "data/services/playlist_parser/m3u_series_scan.h"
#include "data/services/playlist_parser_service.h"
#include "data/services/xtream/xtream_account.h"
#include "data/services/xtream/xtream_client.h"
#include "data/services/xtream/xtream_details.h"
#include "data/services/xtream/xtream_request.h"

namespace stellacast {

using namespace std::chrono_literals;

namespace {

// These are the time limits handed to fetchXtreamBody: one for the series episode list and a
// shorter one for each details call.
constexpr auto kEpisodesLimit = 30s;
constexpr auto kDetailsLimit = 15s;

// Fetches one details answer and parses it on a thread-pool thread. Any std::exception from the
// request or from the parse is turned into nullopt. That is how both details calls keep their rule
// of never failing.
QCoro::Task<std::optional<ContentDetails>> details(SourceHttpClient* client, QUrl url,
                                                   bool requireInfo) {
    try {
        auto fetch = fetchXtreamBody(client, std::move(url), kDetailsLimit);
        XtreamBody body = co_await fetch;
        auto read = QtConcurrent::run(xtream::contentDetailsFrom, std::move(body), requireInfo);
        co_return co_await read;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}  // namespace

// The XtreamClient lives in this coroutine's frame, which stays alive until the awaited load
// finishes. Collect is passed on as a bool that is true only for Collect::all.
QCoro::Task<QList<ChannelItem>> PlaylistParserService::xtream(Playlist playlist,
                                                              BatchCallback onBatch,
                                                              Collect collect) {
    XtreamClient client(m_dio);
    auto load = client.load(std::move(playlist), std::move(onBatch), collect == Collect::all);
    co_return co_await load;
}

QCoro::Task<std::optional<QDateTime>> PlaylistParserService::fetchXtreamAccountExpiry(
    Playlist playlist) {
    // This uses the same pattern as the load: the client stays alive across the await because it
    // lives in the coroutine frame.
    XtreamClient client(m_dio);
    auto expiry = client.accountExpiry(std::move(playlist));
    co_return co_await expiry;
}

QCoro::Task<QList<ChannelItem>> PlaylistParserService::fetchXtreamSeriesEpisodes(
    std::optional<QString> coverFallback, std::optional<QString> groupName, Playlist playlist,
    QString seriesId, QString seriesTitle) {
    // params is built once and copied into the worker lambda below. The pool thread reads its own
    // copy, not this coroutine's locals.
    xtream::EpisodeParams params{XtreamAccount::fromPlaylist(playlist),
                                 playlist.id,
                                 seriesId,
                                 seriesTitle,
                                 std::move(coverFallback),
                                 std::move(groupName)};
    // A failed request throws: an empty list is kept for an answer that holds no episodes.
    auto fetch = fetchXtreamBody(m_dio,
                                 params.account.apiUrl(QStringLiteral("get_series_info"),
                                                       {{QStringLiteral("series_id"), seriesId}}),
                                 kEpisodesLimit);
    // There is no try block here, so a failed or timed-out request propagates to the caller
    // instead of becoming an empty list.
    XtreamBody body = co_await fetch;
    // The episode parse runs off the event loop, with the body moved into the task.
    auto read = QtConcurrent::run(
        [params](XtreamBody bytes) { return xtream::episodesFrom(std::move(bytes), params); },
        std::move(body));
    co_return co_await read;
}

QCoro::Task<std::optional<ContentDetails>> PlaylistParserService::fetchXtreamVodDetails(
    Playlist playlist, QString movieId) {
    const XtreamAccount account = XtreamAccount::fromPlaylist(playlist);
    // Movie details use get_vod_info keyed by vod_id, and pass false for requireInfo.
    auto read = details(
        m_dio,
        account.apiUrl(QStringLiteral("get_vod_info"), {{QStringLiteral("vod_id"), movieId}}),
        false);
    co_return co_await read;
}

QCoro::Task<std::optional<ContentDetails>> PlaylistParserService::fetchXtreamSeriesDetails(
    Playlist playlist, QString seriesId) {
    const XtreamAccount account = XtreamAccount::fromPlaylist(playlist);
    // This is the same get_series_info request as the episode list, but it is read as details with
    // requireInfo set to true.
    auto read = details(m_dio,
                        account.apiUrl(QStringLiteral("get_series_info"),
                                       {{QStringLiteral("series_id"), seriesId}}),
                        true);
    co_return co_await read;
}

QCoro::Task<QList<ChannelItem>> PlaylistParserService::fetchM3uSeriesEpisodes(Playlist playlist,
                                                                              QString seriesId) {
    const QString cachePath = m3uCachePath(playlist.id);
    // The existence check runs on the calling thread, so a playlist without a kept download
    // answers at once without starting a scan.
    if (!QFileInfo::exists(cachePath)) co_return QList<ChannelItem>();
    auto scan = QtConcurrent::run(scanM3uForSeries,
                                  M3uSeriesLookupParams{cachePath, playlist.id, seriesId});
    co_return co_await scan;
}

}  // namespace stellacast
