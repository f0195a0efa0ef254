/*
 * Builds HTTP replies as plain values and writes each to a socket as status line, fixed and extra
 * headers, then body; bytes adds single byte-range support through parseRange.
 */
#include "http_reply.h"

#include <QTcpSocket>

namespace stellacast::demo {
namespace {

// Statuses not listed get the reason "Error".
QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 416:
            return "Range Not Satisfiable";
        default:
            return "Error";
    }
}

// Reads "bytes=FIRST-[LAST]" against a size; false when it cannot be satisfied.
bool parseRange(const QByteArray& header, qint64 size, qint64& first, qint64& last) {
    // Only one range is honoured; a comma-separated list is refused and so answered 416.
    if (!header.startsWith("bytes=") || header.contains(',')) return false;
    const QByteArray bounds = header.mid(6).trimmed();
    const int dash = bounds.indexOf('-');
    if (dash < 0) return false;
    bool ok = false;
    const QByteArray from = bounds.left(dash);
    const QByteArray to = bounds.mid(dash + 1);
    if (from.isEmpty()) {  // the last N bytes
        const qint64 suffix = to.toLongLong(&ok);
        if (!ok || suffix <= 0) return false;
        // For 1000 bytes, "bytes=-200" gives 800 to 999 and "bytes=-5000" gives 0 to 999; an empty
        // file satisfies no suffix.
        first = qMax<qint64>(0, size - suffix);
        last = size - 1;
        return size > 0;
    }
    first = from.toLongLong(&ok);
    // A start at or past the end fails; an end past it is clamped, so "bytes=900-5000" on 1000
    // bytes gives 900 to 999.
    if (!ok || first < 0 || first >= size) return false;
    last = size - 1;
    if (!to.isEmpty()) {
        last = qMin(to.toLongLong(&ok), size - 1);
        if (!ok || last < first) return false;
    }
    return true;
}

}  // namespace

HttpReply HttpReply::text(int status, const QByteArray& text) {
    HttpReply reply;
    reply.status = status;
    reply.body = text;
    return reply;
}

HttpReply HttpReply::bytes(const QByteArray& data, const QByteArray& contentType,
                           const QByteArray& rangeHeader) {
    HttpReply reply;
    reply.contentType = contentType;
    reply.addHeader("Accept-Ranges", "bytes");
    if (rangeHeader.isEmpty()) {
        reply.body = data;
        return reply;
    }
    qint64 first = 0;
    qint64 last = 0;
    // An unsatisfiable range answers 416 with an empty body and the total size in Content-Range.
    if (!parseRange(rangeHeader.trimmed(), data.size(), first, last)) {
        reply.status = 416;
        reply.addHeader("Content-Range", "bytes */" + QByteArray::number(data.size()));
        return reply;
    }
    reply.status = 206;
    reply.body = data.mid(first, last - first + 1);
    reply.addHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' +
                                         QByteArray::number(last) + '/' +
                                         QByteArray::number(data.size()));
    return reply;
}

void writeReply(QTcpSocket* socket, const HttpReply& reply, bool headOnly) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    head += "Server: stellacast-demo\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    // A stalling reply announces stallLength though only its body is written, so the client keeps
    // waiting for the rest.
    const qint64 length = reply.stallLength > 0 ? reply.stallLength : reply.body.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket->write(head);
    // HEAD gets the same headers, including the full Content-Length, but no body.
    if (!headOnly) socket->write(reply.body);
}

}  // namespace stellacast::demo
