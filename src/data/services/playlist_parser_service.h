#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <chrono>
#include <functional>

#include "core/network/source_http_client.h"
#include "data/models/channel.h"
#include "data/models/content_details.h"
#include "data/models/playlist.h"
#include "data/services/playlist_parser/m3u_limits.h"

namespace stellacast {

// Turns a stored playlist into entry records. The M3U download and parse run on a worker thread
// per parse; the records come back to the event loop in batches, one batch handled at a time.
class PlaylistParserService : public QObject {
    Q_OBJECT
public:
    // Called once per batch; the parse waits for it. A failure it throws is reported on stderr
    // and does not end the parse.
    using BatchCallback = std::function<QCoro::Task<void>(QList<ChannelItem> batch)>;
    // Whether the records are also gathered into the returned list. Callers that store the
    // batches as they come (every large playlist) pass none, so the parse's memory stays
    // bounded instead of holding every record until the end.
    enum class Collect { all, none };

    explicit PlaylistParserService(QObject* parent = nullptr);

    // All records made, or an empty list with Collect::none. Fails with Error.
    QCoro::Task<QList<ChannelItem>> fetchAndParse(Playlist playlist, BatchCallback onBatch,
                                                  Collect collect = Collect::all);
    // A playlist file on this device through the same worker, without the download. An empty
    // cachePath leaves the cache untouched.
    QCoro::Task<QList<ChannelItem>> parseLocalFile(QString path, QString playlistId,
                                                   QString cachePath, BatchCallback onBatch,
                                                   Collect collect = Collect::all);

    // Xtream Codes accounts (playlist_parser_service_xtream.cpp). The expiry and the details
    // never fail: a failure answers nothing.
    QCoro::Task<std::optional<QDateTime>> fetchXtreamAccountExpiry(Playlist playlist);
    // The episodes of one series. Fails with Error when the server cannot be reached, answers an
    // error status or runs past 30 seconds; an answer of an unexpected shape gives an empty list.
    QCoro::Task<QList<ChannelItem>> fetchXtreamSeriesEpisodes(std::optional<QString> coverFallback,
                                                              std::optional<QString> groupName,
                                                              Playlist playlist, QString seriesId,
                                                              QString seriesTitle);
    QCoro::Task<std::optional<ContentDetails>> fetchXtreamVodDetails(Playlist playlist,
                                                                     QString movieId);
    QCoro::Task<std::optional<ContentDetails>> fetchXtreamSeriesDetails(Playlist playlist,
                                                                        QString seriesId);
    // The episodes of an M3U series, found by re-reading the playlist's cached download on a
    // worker thread; empty when this device never downloaded it. A read failure throws Error.
    QCoro::Task<QList<ChannelItem>> fetchM3uSeriesEpisodes(Playlist playlist, QString seriesId);

    // Fails with a readable Error unless url is an http(s) address with a server name.
    static void checkM3uAddress(const QString& url);
    // Where the last download of a playlist is kept (also re-read for a series' episodes).
    static QString m3uCachePath(const QString& playlistId);

    // The client for the Xtream Codes calls.
    SourceHttpClient* client() const { return m_dio; }

    // Longest silence of a parse worker before the parse fails (45 seconds).
    void setWatchdogInterval(std::chrono::milliseconds interval) { m_watchdog = interval; }
    void setHttpSettings(SourceHttpSettings settings) { m_httpSettings = settings; }
    // Bounds of every later parse (size once unpacked, records, free disk space kept).
    void setLimits(M3uLimits limits) { m_limits = limits; }
    // Whether downloads are kept in the playlist's cache file (on by default). A parse that
    // stores nothing (the command-line tool's parse) leaves the user's data folder alone.
    void setCacheDownloads(bool keep) { m_cacheDownloads = keep; }

private:
    QCoro::Task<QList<ChannelItem>> m3u(Playlist playlist, BatchCallback onBatch, Collect collect);
    QCoro::Task<QList<ChannelItem>> xtream(Playlist playlist, BatchCallback onBatch,
                                           Collect collect);

    SourceHttpClient* m_dio;
    std::chrono::milliseconds m_watchdog{std::chrono::seconds(45)};
    SourceHttpSettings m_httpSettings;
    bool m_cacheDownloads = true;
    M3uLimits m_limits = M3uLimits::defaults();
};

}  // namespace stellacast
