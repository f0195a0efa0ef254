#pragma once

#include <QObject>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace stellacast {

// The HTTP settings of every request to a playlist source (M3U files and Xtream Codes servers).
struct SourceHttpSettings {
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(20)};
    // Longest wait for the next bytes of an answer that has started.
    std::chrono::milliseconds receiveTimeout{std::chrono::seconds(300)};
    int maxRedirects = 5;
    // The playlist source headers (User-Agent, Accept, Accept-Encoding, Connection); without
    // them Qt sends its defaults and undoes any content encoding itself.
    bool sourceHeaders = true;
};

// An HTTP client for playlist sources: persistent connections, at most five redirects (never
// from https down to http) and the source headers. Bodies arrive as sent, gzip or deflate
// encoded; ContentDecoder undoes that as they stream in.
// Each thread that talks to a source makes its own client.
class SourceHttpClient : public QObject {
    Q_OBJECT
public:
    explicit SourceHttpClient(SourceHttpSettings settings = {}, QObject* parent = nullptr);

    // Starts a GET. The reply belongs to the caller; when one of the client's timeouts ends
    // it, its error text says which (see failureText).
    QNetworkReply* get(const QUrl& url);
    // The readable failure of a finished reply.
    static QString failureText(const QNetworkReply* reply);

    QNetworkAccessManager* manager() const { return m_manager; }
    const SourceHttpSettings& settings() const { return m_settings; }

private:
    SourceHttpSettings m_settings;
    QNetworkAccessManager* m_manager;
};

// The client with the playlist source settings, owned by parent.
SourceHttpClient* buildDio(QObject* parent);

}  // namespace stellacast
