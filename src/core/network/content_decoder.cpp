/*
 * Streams a download's body through zlib so it never needs to be held whole. The constructor reads
 * the Content-Encoding header: none or identity passes bytes straight to the sink, gzip starts
 * inflating at once, and deflate waits for its first two bytes to tell whether it is zlib-wrapped
 * or raw. After that, feed hands bytes to inflateSome, which passes each filled output block to
 * the sink. finish then fails if the stream never reached its end.
 */
#include "core/network/content_decoder.h"

#include <zlib.h>

#include "core/utils/error.h"

namespace stellacast {

struct ContentDecoder::Stream {
    z_stream z{};
    bool initialised = false;
    bool ended = false;  // the last member reached its end
    bool gotInput = false;
    // One 256 KiB output block is reused for every inflate call, and each block is handed to the
    // sink before it is overwritten.
    QByteArray out = QByteArray(256 * 1024, Qt::Uninitialized);

    void init(int windowBits) {
        if (inflateInit2(&z, windowBits) != Z_OK)
            throw Error(QStringLiteral("Cannot start decompressing the download."));
        initialised = true;
    }
    ~Stream() {
        if (initialised) inflateEnd(&z);
    }
};

namespace {

Error corrupt(const z_stream& z) {
    return Error(QStringLiteral("The download's compressed data is corrupt (%1).")
                     .arg(QString::fromLatin1(z.msg ? z.msg : "bad data")));
}

}  // namespace

ContentDecoder::ContentDecoder(const QByteArray& contentEncoding, Sink sink)
    : m_sink(std::move(sink)) {
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity") return;
    m_stream = std::make_unique<Stream>();
    if (encoding == "gzip" || encoding == "x-gzip") {
        // A window of 15 plus 16 (31) makes zlib expect a gzip header and trailer around a 15-bit
        // window.
        m_stream->init(15 + 16);
    } else if (encoding == "deflate") {
        m_deflate = true;  // zlib-wrapped as the standard says, or raw as some servers send it
    } else {
        throw Error(QStringLiteral("The playlist source answered with an unsupported encoding: %1")
                        .arg(QString::fromLatin1(contentEncoding)));
    }
}

ContentDecoder::~ContentDecoder() = default;

void ContentDecoder::feed(const char* data, qsizetype size) {
    if (!m_stream) {
        if (size > 0) m_sink(data, size);
        return;
    }
    if (size <= 0) return;
    m_stream->gotInput = true;
    if (m_deflate && !m_stream->initialised) {
        m_head.append(data, size);
        // One byte cannot show the framing, so it stays buffered until the next feed.
        if (m_head.size() < 2) return;
        const auto cmf = uchar(m_head[0]);
        const auto flg = uchar(m_head[1]);
        // A zlib header has compression method 8 in the low nibble of its first byte, and both
        // bytes read as one 16-bit number must divide by 31. For example, 0x78 0x9C gives 30876,
        // which is 31 × 996.
        const bool zlibHeader = (cmf & 0x0F) == 8 && ((cmf << 8) | flg) % 31 == 0;
        // A negative window of -15 tells zlib that the data is raw deflate with no header.
        m_stream->init(zlibHeader ? 15 : -15);
        // Emptying m_head while initialised is now true sends later feeds straight to inflateSome.
        const QByteArray head = std::exchange(m_head, {});
        inflateSome(head.constData(), head.size());
        return;
    }
    inflateSome(data, size);
}

void ContentDecoder::inflateSome(const char* data, qsizetype size) {
    z_stream& z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    while (z.avail_in > 0) {
        if (m_stream->ended) {
            if (m_deflate) return;  // nothing may follow a deflate stream; ignore what does
            // Another gzip member follows (concatenated gzip files form one body).
            if (inflateReset(&z) != Z_OK) throw corrupt(z);
            m_stream->ended = false;
        }
        z.next_out = reinterpret_cast<Bytef*>(m_stream->out.data());
        z.avail_out = uInt(m_stream->out.size());
        const int status = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR only means zlib could make no progress this call, so it is not treated as
        // corruption.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) throw corrupt(z);
        const qsizetype produced = m_stream->out.size() - qsizetype(z.avail_out);
        if (produced > 0) m_sink(m_stream->out.constData(), produced);
        if (status == Z_STREAM_END) m_stream->ended = true;
        // Stops the loop when zlib took no input and gave no output, which would otherwise spin
        // forever.
        if (status == Z_BUF_ERROR && produced == 0) break;
    }
}

void ContentDecoder::finish() {
    // An identity body, or a compressed one that received no bytes at all, always finishes without
    // error.
    if (!m_stream || !m_stream->gotInput) return;
    if (m_deflate && !m_stream->initialised)
        throw Error(QStringLiteral("The download's compressed data is cut short."));
    if (!m_stream->ended)
        throw Error(QStringLiteral("The download's compressed data is cut short."));
}

}  // namespace stellacast
