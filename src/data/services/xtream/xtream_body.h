#pragma once

#include <QByteArray>

namespace stellacast {

// An answer's body as it arrived, still in its content encoding (gzip or deflate, or none):
// decoding a large answer is left to the worker that parses it, off the event loop.
struct XtreamBody {
    QByteArray bytes;
    QByteArray contentEncoding;  // empty: the bytes are the body itself
};

}  // namespace stellacast
