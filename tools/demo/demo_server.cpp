/*
 * Answers each HTTP request from data built once in the constructor: the catalogue, the media held
 * in memory, the M3U text and the API answerer. handleRequest refuses methods other than GET and
 * HEAD, splits the path into decoded segments, lets route pick a handler by segment count and
 * first segment, then logs the result and writes it. Stream addresses resolve an id to a
 * MediaKind, which media turns into an HLS playlist, a ranged file, a stalling stream or a 404.
 */
#include "demo_server.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QTcpSocket>
#include <QUrlQuery>

#include "http_reply.h"
#include "live_hls_playlist.h"
#include "m3u_playlist.h"
#include "request_log.h"

namespace stellacast::demo {
namespace {

// Number of segments each live playlist lists, ending at the current wall-clock slot.
constexpr int kLiveWindow = 4;
// How much of a stalling stream is sent before it goes silent.
constexpr qint64 kStallBytes = 64 * 1024;

// Names match case-insensitively and the first match wins; an absent header gives an empty array,
// which HttpReply::bytes treats as no Range.
QByteArray header(const QHttpServerRequest& request, const char* name) {
    for (const auto& [key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

QByteArray methodName(QHttpServerRequest::Method method) {
    return QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(method)))
        .toUpper();
}

// "123.ext" -> 123; -1 when the file name is not a number with an extension.
int idOf(const QString& file) {
    bool ok = false;
    const int id = file.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    // Only text before the first dot counts and a dot is required: "12.tar.gz" gives 12, while
    // "12" and ".png" give -1.
    return ok && file.contains(QLatin1Char('.')) ? id : -1;
}

}  // namespace

// Members initialise in declaration order, so m_media is filled before m_live reads its segments,
// and m_catalogue, m_account and m_base exist before m_api, m_images and m_playlist use them;
// reordering the class's declarations would break this.
DemoServer::DemoServer(DemoMedia media, DemoAccount account, quint16 port, QObject* parent)
    : QAbstractHttpServer(parent),
      m_media(std::move(media)),
      m_live(m_media.segments, qint64(DemoMedia::kLiveSeconds) * 90000),
      m_account(std::move(account)),
      m_base(QStringLiteral("http://127.0.0.1:%1").arg(port)),
      m_api(m_catalogue, m_account, m_base, QDateTime::currentSecsSinceEpoch(), port),
      m_images(m_catalogue),
      m_playlist(m3uPlaylist(m_catalogue, m_base)) {}

bool DemoServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QHttpServerRequest::Method method = request.method();
    HttpReply reply;
    if (method != QHttpServerRequest::Method::Get && method != QHttpServerRequest::Method::Head) {
        reply = HttpReply::text(405, "Only GET and HEAD are served\n");
    } else {
        // Split before decoding, so an encoded "/" inside a password stays in its segment.
        QStringList segments;
        // "/live/user/pa%2Fss/7.ts" splits into "", "live", "user", "pa/ss" and "7.ts"; decoding
        // first would give six segments.
        for (const QString& part : request.url().path(QUrl::FullyEncoded).split(QLatin1Char('/')))
            segments.append(QUrl::fromPercentEncoding(part.toUtf8()));
        reply = route(request, segments);
    }
    logRequest(methodName(method), request.url(), reply.status, header(request, "User-Agent"));
    writeReply(socket, reply, method == QHttpServerRequest::Method::Head);
    // Returning true tells QAbstractHttpServer the request is answered, so missingHandler is not
    // called for it.
    return true;
}

void DemoServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    writeReply(socket, HttpReply::notFound(), request.method() == QHttpServerRequest::Method::Head);
}

HttpReply DemoServer::route(const QHttpServerRequest& request, const QStringList& segments) {
    // segments[0] is the empty text before the leading "/".
    const QString first = segments.value(1);
    // "/" splits into two empty segments, so only it reaches the index page.
    if (segments.size() == 2 && first.isEmpty()) return index();
    if (segments.size() == 2 && first == QLatin1String("playlist.m3u")) {
        HttpReply reply = HttpReply::text(200, m_playlist);
        reply.contentType = "audio/x-mpegurl; charset=utf-8";
        return reply;
    }
    if (segments.size() == 2 && first == QLatin1String("player_api.php")) {
        HttpReply reply =
            HttpReply::text(200, m_api.answer(request.query(), QDateTime::currentSecsSinceEpoch()));
        reply.contentType = "application/json";
        return reply;
    }
    if (segments.size() == 3 && first == QLatin1String("play")) {
        // /play/ID.ext needs no credentials; the extension is ignored and only the id picks the
        // media.
        const std::optional<MediaKind> kind = m_catalogue.mediaFor(idOf(segments.at(2)));
        return kind ? media(*kind, request) : HttpReply::notFound();
    }
    if (segments.size() == 3 && first == QLatin1String("hls")) return segment(segments.at(2));
    if (segments.size() == 4 && first == QLatin1String("images"))
        return image(segments.at(2), segments.at(3));
    if (segments.size() == 5) return streamAddress(request, segments);
    return HttpReply::notFound();
}

// The Xtream address forms: /live/USER/PASS/ID.ext, /movie/..., /series/... (episodes).
HttpReply DemoServer::streamAddress(const QHttpServerRequest& request,
                                    const QStringList& segments) {
    const QString kind = segments.at(1);
    // The id is looked up before credentials are checked, yet a failed login answers 401 even for
    // an unknown id; only an unknown first segment gives 404 without checking the account.
    std::optional<MediaKind> found;
    const int id = idOf(segments.at(4));
    if (kind == QLatin1String("live")) {
        if (const LiveChannel* channel = m_catalogue.channel(id)) found = channel->media;
    } else if (kind == QLatin1String("movie")) {
        if (const Movie* movie = m_catalogue.movie(id)) found = movie->media;
    } else if (kind == QLatin1String("series")) {
        found = m_catalogue.episodeMedia(id);
    } else {
        return HttpReply::notFound();
    }
    if (!m_account.accepts(segments.at(2), segments.at(3)))
        return HttpReply::text(401, "Invalid credentials\n");
    return found ? media(*found, request) : HttpReply::notFound();
}

HttpReply DemoServer::media(MediaKind kind, const QHttpServerRequest& request) {
    switch (kind) {
        case MediaKind::liveClock: {
            // Rebuilt from the wall clock on every request and marked no-cache, so a refetching
            // player sees the window advance one segment every two seconds.
            HttpReply reply = HttpReply::text(
                200, liveHlsPlaylist(QDateTime::currentMSecsSinceEpoch(), DemoMedia::kSegmentMs,
                                     kLiveWindow, m_base + QStringLiteral("/hls/")));
            reply.contentType = "application/vnd.apple.mpegurl";
            reply.addHeader("Cache-Control", "no-cache");
            return reply;
        }
        case MediaKind::movieClip:
            return HttpReply::bytes(m_media.movie, "video/x-matroska", header(request, "Range"));
        case MediaKind::stall: {
            HttpReply reply;
            reply.contentType = "video/mp2t";
            // The first 64 KiB of the first live segment are sent while 512 MiB are announced, so
            // the client waits for bytes that never come.
            reply.body = m_media.segments.constFirst().left(kStallBytes);
            reply.stallLength = 512LL * 1024 * 1024;
            return reply;
        }
        case MediaKind::missing:
            break;
    }
    return HttpReply::notFound();
}

HttpReply DemoServer::segment(const QString& file) const {
    if (!file.endsWith(QLatin1String(".ts"))) return HttpReply::notFound();
    bool ok = false;
    // "17.ts" gives segment 17; a non-number or negative number answers 404 before reaching
    // m_live.
    const qint64 number = file.chopped(3).toLongLong(&ok);
    if (!ok || number < 0) return HttpReply::notFound();
    HttpReply reply = HttpReply::text(200, m_live.segment(number));
    reply.contentType = "video/mp2t";
    return reply;
}

HttpReply DemoServer::image(const QString& kind, const QString& file) {
    static const QHash<QString, DemoImages::Kind> kKinds{
        {QStringLiteral("logo"), DemoImages::Kind::logo},
        {QStringLiteral("poster"), DemoImages::Kind::poster},
        {QStringLiteral("backdrop"), DemoImages::Kind::backdrop}};
    const auto found = kKinds.constFind(kind);
    if (found == kKinds.cend() || !file.endsWith(QLatin1String(".png")))
        return HttpReply::notFound();
    const std::optional<QByteArray> png = m_images.png(*found, idOf(file));
    if (!png) return HttpReply::notFound();
    HttpReply reply = HttpReply::text(200, *png);
    reply.contentType = "image/png";
    reply.addHeader("Cache-Control", "max-age=86400");
    return reply;
}

HttpReply DemoServer::index() const {
    // The first arg fills both %1 markers and %2; each later arg fills the lowest remaining
    // marker, %3 to %7 in order.
    const QString text =
        QStringLiteral(
            "Stellacast demo source\n\n"
            "M3U playlist:  %1/playlist.m3u\n"
            "Xtream Codes:  server %1, username %2 (password as started; demo by default)\n\n"
            "%3 live channels in %4 groups, %5 movies, %6 series with %7 episodes.\n"
            "In every live group and movie category the second-to-last entry stalls and the "
            "last one answers 404.\n")
            .arg(m_base, m_account.username)
            .arg(m_catalogue.channels.size())
            .arg(m_catalogue.liveCategories.size())
            .arg(m_catalogue.movies.size())
            .arg(m_catalogue.series.size())
            .arg(m_catalogue.episodeCount());
    return HttpReply::text(200, text.toUtf8());
}

}  // namespace stellacast::demo
