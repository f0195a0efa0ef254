/*
 * Writes a channel record as one line of JSON straight into a byte buffer, without building an
 * intermediate map. writeJsonString escapes UTF-16 text into UTF-8 JSON at a raw pointer and does
 * no bounds checks. jsonBound gives the largest size that output can take. appendJsonString and
 * Writer both grow the buffer to that worst case first, write through the pointer, then truncate
 * to the bytes actually written. appendChannelJsonLine adds up a bound for every field, then
 * writes the keys and values in a fixed order, so every write must fit inside the sum it computed.
 */
#include "data/services/playlist_parser/channel_json_line.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace stellacast {

namespace {

// Writes text as a JSON string at o, which has room for 6 bytes per code unit plus quotes.
char* writeJsonString(char* o, QStringView text) {
    static constexpr char hex[] = "0123456789abcdef";
    *o++ = '"';
    const qsizetype n = text.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        // Printable ASCII other than the quote and the backslash is copied as one byte.
        if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\') {
            *o++ = char(c);
        } else if (c >= 0x80) {
            char32_t cp = c;
            // A valid surrogate pair becomes one code point that takes four UTF-8 bytes, so the
            // two code units still stay within their 12-byte share of the bound.
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                cp = QChar::surrogateToUcs4(c, s[++i]);
            } else if (QChar::isSurrogate(c)) {
                cp = 0xFFFD;  // unpaired, as QJsonDocument writes it
            }
            // Worked example: "é" (U+00E9) is below 0x800, so it gives 0xC0 | 3 = 0xC3, then 0x80
            // | 0x29 = 0xA9.
            if (cp < 0x800) {
                *o++ = char(0xC0 | (cp >> 6));
            } else if (cp < 0x10000) {
                *o++ = char(0xE0 | (cp >> 12));
                *o++ = char(0x80 | ((cp >> 6) & 0x3F));
            } else {
                *o++ = char(0xF0 | (cp >> 18));
                *o++ = char(0x80 | ((cp >> 12) & 0x3F));
                *o++ = char(0x80 | ((cp >> 6) & 0x3F));
            }
            *o++ = char(0x80 | (cp & 0x3F));
        } else {
            *o++ = '\\';
            switch (c) {
                case u'"':
                    *o++ = '"';
                    break;
                case u'\\':
                    *o++ = '\\';
                    break;
                case u'\b':
                    *o++ = 'b';
                    break;
                case u'\f':
                    *o++ = 'f';
                    break;
                case u'\n':
                    *o++ = 'n';
                    break;
                case u'\r':
                    *o++ = 'r';
                    break;
                case u'\t':
                    *o++ = 't';
                    break;
                default:
                    *o++ = 'u';
                    *o++ = '0';
                    *o++ = '0';
                    *o++ = hex[(c >> 4) & 0xF];
                    *o++ = hex[c & 0xF];
            }
        }
    }
    *o++ = '"';
    return o;
}

qsizetype jsonBound(QStringView text) {
    return text.size() * 6 + 2;
}

}  // namespace

// The buffer grows to the worst case, the string is written in place, and the buffer is then cut
// back to the real end.
void appendJsonString(QByteArray& out, QStringView text) {
    const qsizetype at = out.size();
    out.resize(at + jsonBound(text));
    char* end = writeJsonString(out.data() + at, text);
    out.truncate(end - out.constData());
}

namespace {

class Writer {
public:
    // The capacity grows at least by doubling, so appending many records reallocates only now and
    // then. After the resize, m_o points just past the old content.
    Writer(QByteArray& out, qsizetype bound) : m_out(out), m_start(out.size()) {
        if (out.capacity() < m_start + bound)
            out.reserve(std::max(out.capacity() * 2, m_start + bound));
        out.resize(m_start + bound);
        m_o = out.data() + m_start;
    }
    // The destructor trims the unused part of the bound. The buffer only has its final size once
    // the Writer has gone out of scope.
    ~Writer() { m_out.truncate(m_o - m_out.constData()); }

    // This copies without any check. The bound given to the constructor must cover every write.
    void raw(std::string_view text) {
        std::memcpy(m_o, text.data(), text.size());
        m_o += text.size();
    }
    void text(QStringView value) { m_o = writeJsonString(m_o, value); }
    void optText(const std::optional<QString>& value) {
        if (value)
            text(*value);
        else
            raw("null");
    }
    // A missing value is written as null. Any int, "-2147483648" included, fits in the 16-byte
    // digit buffer.
    void number(const std::optional<int>& value) {
        if (!value) return raw("null");
        char digits[16];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *value);
        raw(std::string_view(digits, size_t(end - digits)));
    }

private:
    QByteArray& m_out;
    qsizetype m_start;
    char* m_o;
};

// An absent value is written as "null", which is 4 bytes.
qsizetype bound(const std::optional<QString>& value) {
    return value ? jsonBound(*value) : 4;
}

}  // namespace

void appendChannelJsonLine(QByteArray& out, const ChannelItem& item) {
    // The 256 is the fixed room counted for the keys, the punctuation and the category name. The 3
    // * 16 is for the three numbers.
    const qsizetype size = 256 + jsonBound(item.id) + jsonBound(item.playlistId) +
                           jsonBound(item.name) + bound(item.logoUrl) + jsonBound(item.streamUrl) +
                           bound(item.groupName) + bound(item.seriesId) + bound(item.seriesTitle) +
                           bound(item.streamId) + 3 * 16;
    Writer w(out, size);
    w.raw("{\"id\":");
    w.text(item.id);
    w.raw(",\"playlist_id\":");
    w.text(item.playlistId);
    w.raw(",\"name\":");
    w.text(item.name);
    w.raw(",\"logo_url\":");
    w.optText(item.logoUrl);
    w.raw(",\"stream_url\":");
    w.text(item.streamUrl);
    w.raw(",\"category\":\"");
    // The category name comes from the enum's name table, indexed by the enum value, and is
    // written without escaping.
    w.raw(EnumNames<ContentCategory>::names[size_t(item.category)]);
    w.raw("\",\"group_name\":");
    w.optText(item.groupName);
    w.raw(",\"series_id\":");
    w.optText(item.seriesId);
    w.raw(",\"series_title\":");
    w.optText(item.seriesTitle);
    w.raw(",\"season\":");
    w.number(item.season);
    w.raw(",\"episode\":");
    w.number(item.episode);
    w.raw(",\"stream_id\":");
    w.optText(item.streamId);
    w.raw(",\"group_order\":");
    w.number(item.groupOrder);
    w.raw("}\n");
}

}  // namespace stellacast
