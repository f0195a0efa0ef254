#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

#include "core/utils/error.h"

class QNetworkAccessManager;
class QNetworkRequest;

namespace stellacast {

class SecureStore;

// The settings of the cloud service's HTTP client.
struct DioSettings {
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(15)};
    std::chrono::milliseconds receiveTimeout{std::chrono::seconds(30)};
    // The first wait before re-sending after a network failure; later waits double it.
    std::chrono::milliseconds retryBase{std::chrono::seconds(1)};
};

// Per request: whether network failures are re-sent, and a connect limit of its own.
struct DioRequestOptions {
    bool retryNetworkFailures = true;
    std::optional<std::chrono::milliseconds> connectTimeout;
};

// A failed cloud request. The kind tells network failures (re-sent, shown as "no internet")
// from answers the service gave.
class DioException : public Error {
public:
    enum class Kind { connectTimeout, receiveTimeout, connectionError, badResponse, other };
    DioException(Kind kind, QString message, std::optional<int> status = {}, QByteArray body = {})
        : Error(std::move(message)), m_kind(kind), m_status(status), m_body(std::move(body)) {}

    Kind kind() const { return m_kind; }
    std::optional<int> status() const { return m_status; }
    const QByteArray& body() const { return m_body; }
    bool isNetworkFailure() const {
        return m_kind == Kind::connectTimeout || m_kind == Kind::receiveTimeout ||
               m_kind == Kind::connectionError;
    }

    void raise() const override { throw *this; }
    DioException* clone() const override { return new DioException(*this); }

private:
    Kind m_kind;
    std::optional<int> m_status;
    QByteArray m_body;
};

// The HTTP client of the cloud service: JSON bodies over persistent connections, the bearer
// token from the secure store, one token refresh and re-send on a 401, and up to three re-sends
// after network failures (waiting 1, 2 and 4 seconds with the default base).
class DioClient : public QObject {
    Q_OBJECT
public:
    // store may be null (no secure store): then no token is ever sent or refreshed.
    DioClient(QUrl baseUrl, SecureStore* store, DioSettings settings = {},
              QObject* parent = nullptr);
    ~DioClient() override;

    // POSTs body (a JSON object's bytes) to path and gives the answer's body. Fails with
    // DioException for network failures and non-2xx answers.
    QCoro::Task<QByteArray> post(QString path, QByteArray body, DioRequestOptions options = {});

    const QUrl& baseUrl() const { return m_baseUrl; }
    DioSettings& settings() { return m_settings; }

private:
    QCoro::Task<QByteArray> send(QString path, QByteArray body, bool withToken,
                                 std::chrono::milliseconds connectTimeout);
    QCoro::Task<bool> refreshToken();
    QCoro::Task<QByteArray> exchange(QNetworkAccessManager* manager, QNetworkRequest request,
                                     QByteArray body, std::chrono::milliseconds connectTimeout);

    QUrl m_baseUrl;
    SecureStore* m_store;
    DioSettings m_settings;
    QNetworkAccessManager* m_manager;
};

// The cloud service's base address: STELLACAST_CLOUD_URL when set, else the build setting.
QUrl cloudBaseUrl();

}  // namespace stellacast
