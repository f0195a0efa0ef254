#include "core/network/source_http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace stellacast {

namespace {

constexpr const char* kTimeoutProperty = "stellacastTimeoutText";

// Ends the reply when connecting or waiting for data takes too long. Lives as the reply's child.
class ReplyTimeouts : public QObject {
public:
    ReplyTimeouts(QNetworkReply* reply, const SourceHttpSettings& settings)
        : QObject(reply), m_reply(reply) {
        const auto arm = [this](QTimer& timer, std::chrono::milliseconds length, QString text) {
            timer.setSingleShot(true);
            timer.setInterval(length);
            connect(&timer, &QTimer::timeout, this, [this, text] {
                m_reply->setProperty(kTimeoutProperty, text);
                m_reply->abort();
            });
        };
        const auto seconds = [](std::chrono::milliseconds ms) {
            return QString::number(double(ms.count()) / 1000.0);
        };
        arm(m_connect, settings.connectTimeout,
            QStringLiteral("Connecting to the playlist source timed out after %1 seconds.")
                .arg(seconds(settings.connectTimeout)));
        arm(m_receive, settings.receiveTimeout,
            QStringLiteral("The playlist source sent nothing for %1 seconds.")
                .arg(seconds(settings.receiveTimeout)));
        // Every new connection (the first, or one for a redirect) gets the connect limit;
        // once the request is out, the receive limit runs between arrivals of data.
        connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
            m_receive.stop();
            m_connect.start();
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            m_connect.stop();
            m_receive.start();
        });
        // The first answer bytes also end the connect phase: a file:// address never sends a
        // request, and a request can be answered before requestSent is seen.
        const auto progress = [this] {
            m_connect.stop();
            m_receive.start();
        };
        connect(reply, &QNetworkReply::metaDataChanged, this, progress);
        connect(reply, &QNetworkReply::downloadProgress, this, progress);
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_connect.stop();
            m_receive.stop();
        });
        m_connect.start();
    }

private:
    QNetworkReply* m_reply;
    QTimer m_connect;
    QTimer m_receive;
};

}  // namespace

SourceHttpClient::SourceHttpClient(SourceHttpSettings settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_manager(new QNetworkAccessManager(this)) {
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QNetworkReply* SourceHttpClient::get(const QUrl& url) {
    QNetworkRequest request(url);
    request.setMaximumRedirectsAllowed(m_settings.maxRedirects);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (m_settings.sourceHeaders) {
        request.setRawHeader("User-Agent", "Mozilla/5.0 (compatible; Stellacast/1.0)");
        request.setRawHeader("Accept", "*/*");
        // Named here, Qt leaves the body encoded (it would otherwise also offer br and zstd);
        // readers decode it with ContentDecoder.
        request.setRawHeader("Accept-Encoding", "gzip, deflate");
        request.setRawHeader("Connection", "keep-alive");
    }
    QNetworkReply* reply = m_manager->get(request);
    new ReplyTimeouts(reply, m_settings);
    return reply;
}

QString SourceHttpClient::failureText(const QNetworkReply* reply) {
    const QVariant timeout = reply->property(kTimeoutProperty);
    if (timeout.isValid()) return timeout.toString();
    return reply->errorString();
}

SourceHttpClient* buildDio(QObject* parent) {
    return new SourceHttpClient({}, parent);
}

}  // namespace stellacast
