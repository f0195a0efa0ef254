#pragma once

#include <QByteArray>
#include <QList>
#include <utility>

class QTcpSocket;

namespace stellacast::demo {

// One HTTP/1.1 answer, written straight to the connection.
struct HttpReply {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;  // extra headers
    // When set, the answer announces this length but only `body` is ever sent, and the
    // connection is left open: a stream that stalls.
    qint64 stallLength = 0;

    void addHeader(const QByteArray& name, const QByteArray& value) {
        headers.append(std::pair(name, value));
    }

    static HttpReply text(int status, const QByteArray& text);
    static HttpReply notFound() { return text(404, "Not found\n"); }
    // A file's bytes, honouring a "Range: bytes=..." request (206 or 416).
    static HttpReply bytes(const QByteArray& data, const QByteArray& contentType,
                           const QByteArray& rangeHeader);
};

void writeReply(QTcpSocket* socket, const HttpReply& reply, bool headOnly);

}  // namespace stellacast::demo
