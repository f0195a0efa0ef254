#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

namespace stellacast {

// Undoes the gzip or deflate content encoding of a download as its bytes arrive, so a body
// is never held whole. Corrupt or cut-off compressed data fails with Error.
class ContentDecoder {
public:
    using Sink = std::function<void(const char* data, qsizetype size)>;

    // From the answer's Content-Encoding header; an encoding that was not asked for fails.
    explicit ContentDecoder(const QByteArray& contentEncoding, Sink sink);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    void feed(const char* data, qsizetype size);
    // The body has ended; compressed data that stops early fails here.
    void finish();

private:
    struct Stream;
    void inflateSome(const char* data, qsizetype size);

    Sink m_sink;
    std::unique_ptr<Stream> m_stream;  // none for an identity body
    QByteArray m_head;                 // the first bytes of a deflate body, to tell its framing
    bool m_deflate = false;
};

}  // namespace stellacast
