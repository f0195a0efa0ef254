#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace stellacast {

// Splits a byte stream into lines at "\n", "\r\n" or "\r" (terminators dropped), also when a
// terminator or a multi-byte character straddles two chunks, and hands each line on decoded
// (UTF-8, malformed input replaced). The stream is never held whole: only an unfinished line is
// carried from one chunk to the next, up to maxLineBytes, beyond which feeding fails with Error.
// A UTF-8 byte order mark at the very start of the stream is dropped.
class LineSplitter {
public:
    using LineSink = std::function<void(QStringView line)>;
    static constexpr qsizetype kMaxLineBytes = 16 * 1024 * 1024;

    explicit LineSplitter(LineSink sink, qsizetype maxLineBytes = kMaxLineBytes);

    void feed(const char* data, qsizetype size);
    void feed(const QByteArray& chunk) { feed(chunk.constData(), chunk.size()); }
    // Ends the stream: a last line without a terminator is still a line.
    void finish();

private:
    void emitLine(const char* data, qsizetype size);
    void dropPartial();

    LineSink m_sink;
    qsizetype m_maxLineBytes;
    QByteArray m_partial;         // bytes of a line that continues in the next chunk
    bool m_skipLf = false;        // the previous chunk ended with "\r"
    bool m_atStreamStart = true;  // no line handed on yet
    QString m_line;               // decoding buffer, reused for every line
};

}  // namespace stellacast
