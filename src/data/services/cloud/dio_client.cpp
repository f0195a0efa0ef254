/*
 * Sends JSON POST requests to the cloud service and turns their failures into DioException. post
 * drives a loop over send, which builds the URL and the bearer header from the secure store, and
 * exchange, which runs one request under a connect timer and the transfer timeout; failureOf
 * classifies what went wrong. A 401 goes through refreshToken, which posts the stored refresh
 * token on a separate QNetworkAccessManager and writes the answered tokens back, before one
 * re-send. post and refreshToken hold a QPointer to the client and give up once it has been
 * destroyed during an await.
 */
#include "data/services/cloud/dio_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "build_settings.h"
#include "data/services/secure_store.h"

namespace stellacast {

namespace {

// Keys of the two tokens in the secure store; refreshToken reads and writes both, send reads only
// the access token.
constexpr const char* kAuthToken = "auth_token";
constexpr const char* kRefreshToken = "refresh_token";
// A dynamic property set on a reply when the connect timer aborted it, so failureOf can tell that
// abort from a transfer timeout, since both end as OperationCanceledError.
constexpr const char* kConnectTimedOut = "stellacastConnectTimedOut";

QNetworkRequest jsonRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return request;
}

DioException failureOf(QNetworkReply* reply) {
    // An HTTP status wins over the network error: any answered status becomes badResponse carrying
    // the status and the body, which callers parse for the service's message.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        return DioException(DioException::Kind::badResponse,
                            QStringLiteral("The cloud service answered with status %1.").arg(code),
                            code, reply->readAll());
    }
    // Checked before the switch because the connect timer's abort also reports
    // OperationCanceledError, which the switch would read as a receive timeout.
    if (reply->property(kConnectTimedOut).toBool())
        return DioException(DioException::Kind::connectTimeout,
                            QStringLiteral("Connecting to the cloud service timed out."));
    // Only the first two groups map to kinds that count as network failures, which post may
    // re-send; every other error becomes other, with Qt's error text.
    switch (reply->error()) {
        case QNetworkReply::OperationCanceledError:  // the transfer timeout
        case QNetworkReply::TimeoutError:
            return DioException(DioException::Kind::receiveTimeout,
                                QStringLiteral("The cloud service did not answer in time."));
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
            return DioException(DioException::Kind::connectionError,
                                QStringLiteral("Could not reach the cloud service."));
        default:
            return DioException(
                DioException::Kind::other,
                QStringLiteral("The cloud request failed: %1").arg(reply->errorString()));
    }
}

}  // namespace

QUrl cloudBaseUrl() {
    // A value of only whitespace counts as unset, and the trimmed value is used, so a trailing
    // newline in the variable does no harm.
    const QByteArray fromEnvironment = qgetenv("STELLACAST_CLOUD_URL");
    if (!fromEnvironment.trimmed().isEmpty())
        return QUrl(QString::fromUtf8(fromEnvironment.trimmed()));
    return QUrl(QString::fromUtf8(build::kCloudBaseUrl));
}

// The manager is a child of the client and is deleted with it; the store is not owned.
DioClient::DioClient(QUrl baseUrl, SecureStore* store, DioSettings settings, QObject* parent)
    : QObject(parent),
      m_baseUrl(std::move(baseUrl)),
      m_store(store),
      m_settings(settings),
      m_manager(new QNetworkAccessManager(this)) {}

DioClient::~DioClient() = default;

QCoro::Task<QByteArray> DioClient::exchange(QNetworkAccessManager* manager, QNetworkRequest request,
                                            QByteArray body,
                                            std::chrono::milliseconds connectTimeout) {
    // The transfer timeout takes an int of milliseconds; a transfer idle that long is aborted with
    // OperationCanceledError, which failureOf reports as receiveTimeout.
    request.setTransferTimeout(int(m_settings.receiveTimeout.count()));
    QNetworkReply* reply = manager->post(request, body);
    // deleteLater rather than delete, because the reply may still be inside a signal when the
    // coroutine returns or unwinds with an exception.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    // Until the request has gone out the connect limit applies, afterwards the transfer timeout.
    auto* connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    // The timer is a child of the reply and goes with it. The property is set before abort so that
    // it is already there when the awaiting coroutine resumes and failureOf reads it.
    QObject::connect(connectTimer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(kConnectTimedOut, true);
        reply->abort();
    });
    // Either signal stops the connect timer: requestSent once the request is out, metaDataChanged
    // if answer headers arrive first.
    QObject::connect(reply, &QNetworkReply::requestSent, connectTimer, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
    connectTimer->start(connectTimeout);
    // Resumes when the reply finishes, whether it succeeded, failed or was aborted.
    co_await reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Success needs a 2xx status and no network error: status 204 with NoError returns an empty
    // body, while status 404 throws badResponse with 404.
    if (status.isValid() && status.toInt() >= 200 && status.toInt() < 300 &&
        reply->error() == QNetworkReply::NoError)
        co_return reply->readAll();
    throw failureOf(reply);
}

QCoro::Task<QByteArray> DioClient::send(QString path, QByteArray body, bool withToken,
                                        std::chrono::milliseconds connectTimeout) {
    QUrl url = m_baseUrl;
    const QString basePath =
        url.path().endsWith(QLatin1Char('/')) ? url.path().chopped(1) : url.path();
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    url.setPath(basePath + (query < 0 ? path : path.left(query)));
    if (query >= 0) url.setQuery(path.mid(query + 1));
    QNetworkRequest request = jsonRequest(url);
    // refreshToken builds its request without these extra headers.
    request.setRawHeader("Accept-Encoding", "gzip, deflate, br");
    request.setRawHeader("Connection", "keep-alive");
    // With no store, or withToken false, or an absent or empty token, the request goes out without
    // Authorization.
    if (withToken && m_store) {
        std::optional<QString> token;
        try {
            const QString key = QString::fromLatin1(kAuthToken);
            token = co_await m_store->read(key);
        } catch (const std::exception&) {
            token.reset();  // an unreadable store sends no token
        }
        if (token && !token->isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    // Uses the client's shared manager and the caller's connect limit.
    co_return co_await exchange(m_manager, request, body, connectTimeout);
}

QCoro::Task<QByteArray> DioClient::post(QString path, QByteArray body, DioRequestOptions options) {
    // A per-request connect limit overrides the setting for every attempt, including the re-send
    // after a refresh.
    const std::chrono::milliseconds connectTimeout =
        options.connectTimeout.value_or(m_settings.connectTimeout);
    // The client may be destroyed while a request, a refresh or a wait is pending; self then turns
    // null and the loop rethrows the last failure instead of touching members.
    QPointer<DioClient> self(this);
    int retryCount = 0;
    for (;;) {
        // The failure is copied out of the handler because co_await may not appear inside a catch
        // block, and both the refresh and the wait below await.
        std::optional<DioException> failure;
        try {
            co_return co_await send(path, body, true, connectTimeout);
        } catch (const DioException& error) {
            failure = error;
        }
        if (!self) throw *failure;
        // status() is empty for network failures, so only an answered 401 takes this branch, and
        // the branch ends the loop either way: the network re-sends below never follow a 401.
        if (failure->status() == 401) {
            // One refresh and one re-send; any failure on that road passes the 401 on.
            const bool refreshed = co_await refreshToken();
            if (!refreshed || !self) throw *failure;
            std::optional<QByteArray> answer;
            try {
                answer = co_await send(path, body, true, connectTimeout);
            } catch (const DioException&) {
                answer.reset();
            }
            if (answer) co_return *answer;
            throw *failure;
        }
        // The check lets retryCount 0, 1 and 2 pass, so at most three re-sends follow the first
        // attempt; a failure that is not a network failure, such as a 500, is thrown at once.
        if (!options.retryNetworkFailures || !failure->isNetworkFailure() || retryCount > 2)
            throw *failure;
        // The base shifted by the count: a retryBase of 500 ms gives waits of 500, 1000 and 2000
        // ms.
        const auto wait = m_settings.retryBase * (1 << retryCount);
        ++retryCount;
        co_await QCoro::sleepFor(wait);
        if (!self) throw *failure;
    }
}

// Returns whether new tokens were stored; a store error, a non-2xx answer or an answer without a
// text access_token gives false, so post rethrows its original 401.
QCoro::Task<bool> DioClient::refreshToken() {
    if (!m_store) co_return false;
    QPointer<DioClient> self(this);
    try {
        const QString refreshKey = QString::fromLatin1(kRefreshToken);
        const QString accessKey = QString::fromLatin1(kAuthToken);
        const std::optional<QString> token = co_await m_store->read(refreshKey);
        // With no stored refresh token there is nothing to send, and the 401 stands.
        if (!token || token->isEmpty() || !self) co_return false;
        QJsonObject request;
        request.insert(QStringLiteral("refresh_token"), *token);
        const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
        // A client of its own with only the base address: none of the defaults above.
        QNetworkAccessManager plain;
        QUrl url = m_baseUrl;
        url.setPath((url.path().endsWith(QLatin1Char('/')) ? url.path().chopped(1) : url.path()) +
                    QStringLiteral("/auth/refresh"));
        QNetworkRequest refreshRequest = jsonRequest(url);
        // Sent without Authorization, compression headers or re-sends, under the default connect
        // limit; plain lives in this coroutine's frame, so it outlives the awaited reply. A
        // non-2xx answer throws out of exchange into the catch below.
        const QByteArray answer =
            co_await exchange(&plain, refreshRequest, body, m_settings.connectTimeout);
        // Checked after the await because the store writes below go through the client's members.
        if (!self) co_return false;
        const QJsonObject json = QJsonDocument::fromJson(answer).object();
        const QJsonValue access = json.value(QStringLiteral("access_token"));
        if (!access.isString()) co_return false;
        const QString accessToken = access.toString();
        // The access token is written first; a new refresh token is stored only when the answer
        // has one as text, and otherwise the old one stays.
        co_await m_store->write(accessKey, accessToken);
        const QJsonValue refresh = json.value(QStringLiteral("refresh_token"));
        const QString refreshToken = refresh.toString();
        if (refresh.isString() && self) co_await m_store->write(refreshKey, refreshToken);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

}  // namespace stellacast
