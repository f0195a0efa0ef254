#include "data/services/playlist_parser_service.h"

#include <QDir>
#include <QUrl>
#include <cstdio>

#include "core/utils/app_identity.h"
#include "core/utils/error.h"
#include "core/utils/file_name_part.h"
#include "core/utils/xtream_link.h"
#include "data/services/playlist_parser/m3u_parse_session.h"
#include "data/services/playlist_parser/text_scan.h"

namespace stellacast {

namespace {

// (Tasks are built in named variables before co_await: docs/coroutines.md, rule 1.)
// Runs one parse session to its end: hands each batch to the callback (one at a time, waiting
// for it) and turns the outcome into the result or the failure.
QCoro::Task<QList<ChannelItem>> runSession(std::unique_ptr<M3uParseSession> session,
                                           PlaylistParserService::BatchCallback onBatch,
                                           PlaylistParserService::Collect collect) {
    QList<ChannelItem> result;
    qsizetype received = 0;
    session->start();
    for (;;) {
        auto event = co_await session->next();
        if (event.timedOut) {
            session->shutdown();
            throw Error(QStringLiteral("Timed out — the playlist source stopped responding."));
        }
        M3uMessage& message = event.message;
        switch (message.kind) {
            case M3uMessage::Kind::batch: {
                received += message.items.size();
                if (collect == PlaylistParserService::Collect::all) result.append(message.items);
                try {
                    if (onBatch) {
                        // The callback shares the batch; what it lets go of is freed by the
                        // worker, which allocated it.
                        auto handled = onBatch(message.items);
                        co_await handled;
                    }
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "Playlist batch handler failed: %s\n", error.what());
                } catch (...) {
                    std::fprintf(stderr, "Playlist batch handler failed\n");
                }
                session->recycle(std::move(message.items));
                break;
            }
            case M3uMessage::Kind::done:
                session->shutdown();
                if (received == 0) throw Error(QStringLiteral("No channels found."));
                co_return result;
            case M3uMessage::Kind::error:
                session->shutdown();
                throw Error(message.error);
        }
    }
}

}  // namespace

PlaylistParserService::PlaylistParserService(QObject* parent)
    : QObject(parent), m_dio(buildDio(this)) {}

QString PlaylistParserService::m3uCachePath(const QString& playlistId) {
    // Ids come from users and from the cloud service ("srv_" + its id): only a safe form of
    // one goes into a file name, so no id can reach outside the data folder.
    return appDataDirectory() + QStringLiteral("/m3u_cache_") + safeFileNamePart(playlistId) +
           QStringLiteral(".m3u");
}

void PlaylistParserService::checkM3uAddress(const QString& url) {
    // Addresses come from users and from the cloud service; the network layer would also open
    // file:, qrc: or data: addresses, so anything but http(s) is refused before it is touched.
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw Error(QStringLiteral("Only http and https playlist addresses are supported"));
    if (address.host().isEmpty())
        throw Error(
            QStringLiteral("The playlist address has no server name; it should look "
                           "like http://server/list.m3u"));
}

QCoro::Task<QList<ChannelItem>> PlaylistParserService::fetchAndParse(Playlist playlist,
                                                                     BatchCallback onBatch,
                                                                     Collect collect) {
    switch (playlist.type) {
        case PlaylistType::m3u: {
            auto parse = m3u(std::move(playlist), std::move(onBatch), collect);
            co_return co_await parse;
        }
        case PlaylistType::xtream: {
            auto parse = xtream(std::move(playlist), std::move(onBatch), collect);
            co_return co_await parse;
        }
        case PlaylistType::portal:
            break;
    }
    throw Error(QStringLiteral("Portal not supported."));
}

QCoro::Task<QList<ChannelItem>> PlaylistParserService::m3u(Playlist playlist, BatchCallback onBatch,
                                                           Collect collect) {
    const QString url = text::trimmed(playlist.m3uUrl.value_or(QString())).toString();
    if (url.isEmpty()) throw Error(QStringLiteral("M3U URL is empty"));
    if (const auto credentials = tryExtractXtreamCredentials(url)) {
        playlist = playlist.copyWith({.xtreamHost = credentials->baseUrl,
                                      .xtreamUsername = credentials->username,
                                      .xtreamPassword = credentials->password});
        auto parse = xtream(std::move(playlist), std::move(onBatch), collect);
        co_return co_await parse;
    }
    checkM3uAddress(url);
    const QString cachePath = m_cacheDownloads ? m3uCachePath(playlist.id) : QString();
    auto session = std::make_unique<M3uParseSession>(
        M3uSourceKind::http, M3uParseParams{url, playlist.id, cachePath, m_limits}, m_httpSettings,
        m_watchdog);
    auto run = runSession(std::move(session), std::move(onBatch), collect);
    co_return co_await run;
}

QCoro::Task<QList<ChannelItem>> PlaylistParserService::parseLocalFile(
    QString path, QString playlistId, QString cachePath, BatchCallback onBatch, Collect collect) {
    auto session = std::make_unique<M3uParseSession>(
        M3uSourceKind::file, M3uParseParams{path, playlistId, cachePath, m_limits}, m_httpSettings,
        m_watchdog);
    auto run = runSession(std::move(session), std::move(onBatch), collect);
    co_return co_await run;
}

}  // namespace stellacast
