#include "data/services/xtream/xtream_request.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

#include "core/network/source_http_client.h"
#include "core/utils/error.h"
#include "core/utils/error_sanitizer.h"

namespace stellacast {

namespace {

// The largest decoded answer kept. The biggest real providers send item lists of about 100 MB.
constexpr qsizetype kMaxBodyBytes = qsizetype(512) * 1024 * 1024;
constexpr qint64 kReadBufferBytes = 1024 * 1024;

struct Exchange {
    XtreamBody body;
    std::optional<QString> failure;
};

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        if (!reply) return;
        reply->disconnect();
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }
};

}  // namespace

QCoro::Task<XtreamBody> fetchXtreamBody(SourceHttpClient* client, QUrl url,
                                        std::chrono::milliseconds limit) {
    std::unique_ptr<QNetworkReply, ReplyDeleter> owned(client->get(url));
    QNetworkReply* reply = owned.get();
    // Qt's network thread stops reading once this much waits unread: each read here then copies
    // at most that much, even after the event loop was held up elsewhere.
    reply->setReadBufferSize(kReadBufferBytes);
    auto exchange = std::make_shared<Exchange>();

    QTimer deadline;
    deadline.setSingleShot(true);
    // The message names the limit in seconds; a coarse timer may end it up to 5 % early.
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, reply, [reply, exchange, limit] {
        exchange->failure = QStringLiteral("The server did not answer within %1 seconds.")
                                .arg(double(limit.count()) / 1000.0);
        reply->abort();
    });
    if (limit.count() > 0) deadline.start(limit);

    const auto drain = [reply, exchange] {
        if (exchange->failure) return;
        const QByteArray chunk = reply->readAll();
        if (exchange->body.size + chunk.size() > kMaxBodyBytes) {
            exchange->failure = QStringLiteral("The server's answer is too large.");
            reply->abort();
            return;
        }
        if (!chunk.isEmpty()) exchange->body.append(chunk);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);

    if (reply->isRunning()) co_await reply;
    deadline.stop();
    if (!exchange->failure && reply->error() == QNetworkReply::NoError) drain();
    if (exchange->failure) throw Error(sanitizeErrorMessage(*exchange->failure));
    if (reply->error() != QNetworkReply::NoError)
        throw Error(sanitizeErrorMessage(SourceHttpClient::failureText(reply)));
    // Qt undoes the encoding itself when the request did not name one.
    if (!reply->request().rawHeader("Accept-Encoding").isEmpty())
        exchange->body.contentEncoding = reply->rawHeader("Content-Encoding").trimmed();
    co_return std::move(exchange->body);
}

}  // namespace stellacast
