#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace stellacast::test {

// What the fixture answers for one path.
struct FixtureResponse {
    int status = 200;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;  // extra headers
    QString filePath;             // serve this file instead of body (honours Range requests)
    bool gzip = false;            // send the body gzip-compressed with Content-Encoding: gzip
    QByteArray rawContentEncoding;  // overrides the Content-Encoding header (e.g. corrupt gzip)
    std::optional<qint64> stallAfter;  // send this many body bytes, then stall forever
    std::optional<qint64> closeAfter;  // send this many body bytes, then close the connection
    QString redirectTo;           // answer 302 with this Location
    int chunkSize = 0;            // > 0: write the body in pieces of this size, flushing each
    int delayMs = 0;              // > 0: wait this long before answering
    int chunkIntervalMs = 0;      // > 0 (with chunkSize): wait this long between the pieces
    bool unsized = false;         // no Content-Length: the body ends when the server closes
};

struct RecordedRequest {
    QByteArray method;
    QByteArray path;  // with the query
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

// A small HTTP/1.1 server on 127.0.0.1 for tests, running on its own thread so that test code
// which blocks (or a client on another thread) never starves it.
class FixtureHttpServer {
public:
    FixtureHttpServer();
    ~FixtureHttpServer();

    void setResponse(const QString& path, FixtureResponse response);
    // A handler decides the answer per request (for paths without a fixed response).
    void setHandler(std::function<std::optional<FixtureResponse>(const RecordedRequest&)> handler);

    quint16 port() const { return m_port; }
    QUrl url(const QString& path) const;
    QList<RecordedRequest> requests() const;
    void clearRequests();

private:
    friend class FixtureHttpWorker;
    std::optional<FixtureResponse> responseFor(const RecordedRequest& request);
    void record(const RecordedRequest& request);

    mutable QMutex m_mutex;
    QHash<QString, FixtureResponse> m_responses;
    std::function<std::optional<FixtureResponse>(const RecordedRequest&)> m_handler;
    QList<RecordedRequest> m_requests;
    QThread m_thread;
    QObject* m_worker = nullptr;
    quint16 m_port = 0;
};

// gzip-compress bytes (for fixtures that serve compressed bodies).
QByteArray gzipBytes(const QByteArray& data);

}  // namespace stellacast::test
