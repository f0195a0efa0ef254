#pragma once

#include <QByteArray>
#include <QList>

namespace stellacast {

// An answer's body as it arrived, still in its content encoding (gzip or deflate, or none):
// decoding a large answer is left to the worker that parses it, off the event loop.
// The pieces are kept as they arrived and joined by that worker too: growing one buffer of
// 100 MB on the event loop would copy it again and again.
struct XtreamBody {
    QList<QByteArray> parts;
    QByteArray contentEncoding;  // empty: the parts are the body itself
    qsizetype size = 0;          // of all parts

    void append(QByteArray part) {
        size += part.size();
        parts.append(std::move(part));
    }
};

}  // namespace stellacast
