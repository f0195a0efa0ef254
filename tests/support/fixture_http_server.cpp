/*
 * Serves HTTP/1.1 from a worker object moved to a thread owned by the server, so a blocked test
 * thread never stalls it. The worker parses each request from a per-socket buffer, records it on
 * the owner and asks the owner for an answer: the full path first, then the path without its
 * query, then the handler, and otherwise a 404. It then writes the answer with the chosen options:
 * redirect, file with byte ranges, gzip, delay, chunking, trickling, stalling or closing. The
 * response table, handler and request log are shared between the test thread and the worker, so
 * every access takes the owner's mutex.
 */
#include "fixture_http_server.h"

#include <zlib.h>
#include <QFile>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace stellacast::test {

QByteArray gzipBytes(const QByteArray& data) {
    z_stream zs{};
    // windowBits 15 + 16 makes zlib write a gzip wrapper instead of a zlib stream.
    deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case compressed size; with 32 spare bytes added, one Z_FINISH
    // call can finish the stream.
    QByteArray out(deflateBound(&zs, data.size()) + 32, Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = data.size();
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = out.size();
    deflate(&zs, Z_FINISH);
    // total_out is the compressed length, so the buffer is trimmed to the bytes actually written.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Lives on the server's thread: accepts connections, parses requests, writes answers.
class FixtureHttpWorker : public QObject {
public:
    explicit FixtureHttpWorker(FixtureHttpServer* owner) : m_owner(owner) {}

    // Runs on the worker's thread, which the constructor arranges; the returned port becomes the
    // owner's m_port.
    quint16 listen() {
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may cover several queued connections, so all of them are drained. Each
            // socket is deleted once it disconnects.
            while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        return m_server->serverPort();
    }

private:
    // Requests can arrive over several reads, or several in one read, so bytes collect in the
    // socket's buffer and the loop handles each complete request in turn.
    void onRead(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            const QByteArray head = buffer.left(end);
            RecordedRequest request;
            const auto lines = head.split('\n');
            const auto first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                // Lines without a colon, or starting with one, are skipped. Names are lowered so
                // lookups such as "content-length" and "range" match any case.
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                           lines[i].mid(colon + 1).trimmed());
            }
            // The whole body first: a request is answered once all of it has arrived.
            const qint64 contentLength = request.headers.value("content-length").toLongLong();
            // Example: a head ending at index 100 with Content-Length 10 needs at least 114
            // buffered bytes (100, plus 4 for the blank line, plus 10). Fewer bytes wait for the
            // next read. A missing Content-Length counts as a body of 0.
            if (buffer.size() < end + 4 + contentLength) return;
            request.body = buffer.mid(end + 4, contentLength);
            // Only this request's bytes are removed, so pipelined bytes stay for the next turn of
            // the loop.
            buffer.remove(0, end + 4 + contentLength);
            m_owner->record(request);
            answer(socket, request);
            // Once an answer has closed the connection, the rest of the buffer is not parsed.
            if (socket->state() != QAbstractSocket::ConnectedState) return;
        }
    }

    void answer(QTcpSocket* socket, const RecordedRequest& request) {
        const auto found = m_owner->responseFor(request);
        FixtureResponse response = found.value_or(FixtureResponse{404, "not found"});
        if (response.delayMs > 0) {
            // The timer is parented to the socket, so deleting the socket before the delay ends
            // cancels the send. The request and response are captured by value because the
            // originals go out of scope.
            QTimer::singleShot(response.delayMs, socket, [this, socket, request, response] {
                send(socket, request, response);
            });
            return;
        }
        send(socket, request, response);
    }

    void send(QTcpSocket* socket, const RecordedRequest& request, const FixtureResponse& response) {
        QByteArray body = response.body;
        int status = response.status;
        QList<std::pair<QByteArray, QByteArray>> headers = response.headers;
        // A redirect forces status 302 and adds Location, but still sends any body.
        if (!response.redirectTo.isEmpty()) {
            status = 302;
            headers.append(std::pair<QByteArray, QByteArray>("Location", response.redirectTo.toUtf8()));
        }
        if (!response.filePath.isEmpty()) {
            QFile file(response.filePath);
            file.open(QIODevice::ReadOnly);
            body = file.readAll();
            headers.append(std::pair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
            // Only a single "bytes=N-M" or "bytes=N-" range is honoured. Example: a 1000-byte file
            // with "bytes=100-" gives from 100, to 999, status 206, "Content-Range: bytes
            // 100-999/1000" and 900 body bytes.
            static const QRegularExpression range(QStringLiteral("bytes=(\\d+)-(\\d*)"));
            const auto m = range.match(QString::fromLatin1(request.headers.value("range")));
            if (m.hasMatch()) {
                const qint64 total = body.size();
                const qint64 from = m.captured(1).toLongLong();
                const qint64 to = m.captured(2).isEmpty() ? total - 1 : m.captured(2).toLongLong();
                status = 206;
                headers.append(std::pair<QByteArray, QByteArray>("Content-Range", QByteArray("bytes ") + QByteArray::number(from) +
                                                     '-' + QByteArray::number(to) + '/' +
                                                     QByteArray::number(total)));
                body = body.mid(from, to - from + 1);
            }
        }
        // Compression happens after range slicing, so Content-Length counts the compressed bytes.
        if (response.gzip) {
            body = gzipBytes(body);
            headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", "gzip"));
        }
        // This header is appended after any gzip header, so with both set the answer carries two
        // Content-Encoding headers.
        if (!response.rawContentEncoding.isEmpty())
            headers.append(std::pair<QByteArray, QByteArray>("Content-Encoding", response.rawContentEncoding));

        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Fixture\r\n";
        // Without Content-Length the client must read until the connection closes.
        if (!response.unsized) head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
        head += "\r\n";
        socket->write(head);
        // A HEAD answer stops after the headers, which still state the full body length.
        if (request.method == "HEAD") return;

        // The limit is the number of body bytes sent: the smallest of the body size, stallAfter
        // and closeAfter.
        qint64 limit = body.size();
        if (response.stallAfter) limit = std::min(limit, *response.stallAfter);
        if (response.closeAfter) limit = std::min(limit, *response.closeAfter);
        // Without a chunk size the body goes out in one write; an empty body uses 1 so the loop
        // step is never 0.
        const int chunk = response.chunkSize > 0 ? response.chunkSize : int(limit ? limit : 1);
        if (response.chunkIntervalMs > 0) {
            trickle(socket, body.left(limit), chunk, response.chunkIntervalMs, response.unsized);
            return;
        }
        for (qint64 sent = 0; sent < limit; sent += chunk) {
            socket->write(body.constData() + sent, std::min<qint64>(chunk, limit - sent));
            socket->flush();
        }
        // Example: closeAfter 100 on a 500-byte body sends 100 bytes and disconnects, while
        // closeAfter 600 sends all 500 bytes and keeps the connection open. An unsized answer
        // closes only when it is not stalled.
        if ((response.closeAfter && *response.closeAfter < body.size()) ||
            (response.unsized && !response.stallAfter)) {
            socket->flush();
            socket->disconnectFromHost();
        }
        // A stalled answer simply never sends the rest.
    }

    // A slow but living source: one piece, then a pause, until the body is sent.
    void trickle(QTcpSocket* socket, QByteArray rest, int chunk, int intervalMs, bool close) {
        // The timer below is parented to the worker, not to the socket, so the guarded pointer is
        // what ends the trickle once the socket is deleted.
        QPointer<QTcpSocket> alive(socket);
        if (!alive) return;
        if (rest.isEmpty()) {
            if (close) socket->disconnectFromHost();
            return;
        }
        socket->write(rest.left(chunk));
        socket->flush();
        // Each step sends one piece and reschedules itself with the remainder; with close set, an
        // empty remainder disconnects, as unsized answers require.
        rest.remove(0, chunk);
        QTimer::singleShot(intervalMs, this, [this, alive, rest, chunk, intervalMs, close] {
            if (alive) trickle(alive, rest, chunk, intervalMs, close);
        });
    }

    FixtureHttpServer* m_owner;
    QTcpServer* m_server = nullptr;
    // Holds incomplete request bytes for each socket between reads.
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

FixtureHttpServer::FixtureHttpServer() {
    // The worker has no parent so that it can be moved to m_thread. It is deleted through
    // deleteLater when the thread finishes.
    auto* worker = new FixtureHttpWorker(this);
    m_worker = worker;
    worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    m_thread.start();
    // The blocking call returns only after listen has run on the server thread, so port() and
    // url() are valid as soon as the constructor ends.
    QMetaObject::invokeMethod(
        worker, [this, worker] { m_port = worker->listen(); }, Qt::BlockingQueuedConnection);
}

FixtureHttpServer::~FixtureHttpServer() {
    // Quitting the thread and waiting for it ends all socket work before the shared members are
    // destroyed.
    m_thread.quit();
    m_thread.wait();
}

void FixtureHttpServer::setResponse(const QString& path, FixtureResponse response) {
    QMutexLocker lock(&m_mutex);
    m_responses.insert(path, std::move(response));
}

void FixtureHttpServer::setHandler(
    std::function<std::optional<FixtureResponse>(const RecordedRequest&)> handler) {
    QMutexLocker lock(&m_mutex);
    m_handler = std::move(handler);
}

QUrl FixtureHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

QList<RecordedRequest> FixtureHttpServer::requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void FixtureHttpServer::clearRequests() {
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

// The handler is copied and called after unlocking, so it may block or call back into the server
// without holding the mutex.
std::optional<FixtureResponse> FixtureHttpServer::responseFor(const RecordedRequest& request) {
    QMutexLocker lock(&m_mutex);
    const QString path = QString::fromUtf8(request.path);
    const QString bare = path.section('?', 0, 0);
    if (m_responses.contains(path)) return m_responses.value(path);
    if (m_responses.contains(bare)) return m_responses.value(bare);
    if (m_handler) {
        auto handler = m_handler;
        lock.unlock();
        return handler(request);
    }
    return std::nullopt;
}

// Requests stay in arrival order until clearRequests is called.
void FixtureHttpServer::record(const RecordedRequest& request) {
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

}  // namespace stellacast::test
