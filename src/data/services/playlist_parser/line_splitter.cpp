#include "data/services/playlist_parser/line_splitter.h"

#include <cstring>

#include "core/utils/error.h"
#include "data/services/playlist_parser/utf8_decoding.h"

namespace stellacast {

LineSplitter::LineSplitter(LineSink sink, qsizetype maxLineBytes)
    : m_sink(std::move(sink)), m_maxLineBytes(maxLineBytes) {}

void LineSplitter::emitLine(const char* data, qsizetype size) {
    // A byte order mark opening the stream (files saved by some Windows editors) is no part of
    // the first line; left in, it would hide the "#EXTM3U" or "#EXTINF" that line starts with.
    if (m_atStreamStart) {
        m_atStreamStart = false;
        if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
            data += 3;
            size -= 3;
        }
    }
    decodeUtf8Replacing(data, size, m_line);
    m_sink(m_line);
}

void LineSplitter::feed(const char* data, qsizetype size) {
    qsizetype i = 0;
    if (m_skipLf && size > 0) {
        if (data[0] == '\n') i = 1;
        m_skipLf = false;
    }
    // The next "\n" and "\r" are remembered until passed, so a file with only one kind of
    // terminator is still scanned once, not once per line.
    const char* const end = data + size;
    const char* nextLf = nullptr;
    const char* nextCr = nullptr;
    bool lfSearched = false;
    bool crSearched = false;
    while (i < size) {
        const char* from = data + i;
        if (!lfSearched || (nextLf && nextLf < from)) {
            nextLf = static_cast<const char*>(std::memchr(from, '\n', end - from));
            lfSearched = true;
        }
        if (!crSearched || (nextCr && nextCr < from)) {
            nextCr = static_cast<const char*>(std::memchr(from, '\r', end - from));
            crSearched = true;
        }
        const char* stop = nextLf && nextCr ? std::min(nextLf, nextCr) : (nextLf ? nextLf : nextCr);
        if (!stop) {
            if (m_partial.size() + (end - from) > m_maxLineBytes)
                throw Error(QStringLiteral("The playlist has a line longer than %1 MB.")
                                .arg(m_maxLineBytes / (1024 * 1024)));
            m_partial.append(from, end - from);
            return;
        }
        if (m_partial.isEmpty()) {
            emitLine(from, stop - from);
        } else {
            if (m_partial.size() + (stop - from) > m_maxLineBytes)
                throw Error(QStringLiteral("The playlist has a line longer than %1 MB.")
                                .arg(m_maxLineBytes / (1024 * 1024)));
            m_partial.append(from, stop - from);
            emitLine(m_partial.constData(), m_partial.size());
            dropPartial();
        }
        i = stop - data + 1;
        if (*stop == '\r') {
            if (i < size) {
                if (data[i] == '\n') ++i;
            } else {
                m_skipLf = true;
            }
        }
    }
}

void LineSplitter::finish() {
    m_skipLf = false;
    if (m_partial.isEmpty()) return;
    emitLine(m_partial.constData(), m_partial.size());
    dropPartial();
}

void LineSplitter::dropPartial() {
    // Keep a small buffer for the next straddling line; give back what a huge line took.
    if (m_partial.capacity() > 1024 * 1024)
        m_partial.clear();
    else
        m_partial.resize(0);
}

}  // namespace stellacast
