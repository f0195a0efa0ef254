/*
 * Turns a raw Xtream answer into a simdjson document, then reads loose JSON values as text, ids
 * and numbers. joinBody merges the received parts into one buffer with simdjson's padding reserved
 * behind the data. It undoes any content encoding through ContentDecoder and stops once the
 * decoded size passes the cap. parsePadded parses that buffer; only when simdjson reports invalid
 * UTF-8 does it rewrite the bytes and parse once more, and parseJson chains the two. The readers
 * take elements that live only as long as the parser that produced them, and they fold every JSON
 * type into text or none rather than failing.
 */
#include "data/services/xtream/xtream_json.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "core/network/content_decoder.h"
#include "core/utils/error.h"

namespace stellacast::xtream {

namespace {

// The largest decoded answer read; the biggest real providers send lists of about 100 MB.
constexpr qsizetype kMaxDecodedBytes = qsizetype(512) * 1024 * 1024;

// The decimal text of a number's integer part; none for infinities and NaN.
std::optional<QString> integerPartText(double value) {
    // Infinities and NaN have no integer part, so the caller gets none.
    if (!std::isfinite(value)) return std::nullopt;
    const double whole = std::trunc(value);
    // Below 9e18 the truncated value fits in qint64 and prints exactly as an integer: 12.9 gives
    // "12" and -3.7 gives "-3". Larger magnitudes use fixed notation with no decimals instead of
    // an overflowing cast.
    if (std::fabs(whole) < 9.0e18) return QString::number(qint64(whole));
    return QString::number(whole, 'f', 0);
}

}  // namespace

std::optional<double> readDecimalNumber(const QString& text) {
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Out of range (1e400) reads as an infinity: not a usable number.
    if (!std::isfinite(value)) return std::nullopt;
    return ok ? std::optional<double>(value) : std::nullopt;
}

namespace {

// Integral finite values below 1e21 print as fixed digits plus ".0", so 12.0 reads "12.0" and 3e5
// reads "300000.0". Fractions, infinities and larger values use the shortest text that reads back
// to the same double, so 7.25 reads "7.25".
QString doubleText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

// The length is passed explicitly, so the view needs no terminator and embedded NUL bytes are
// kept.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

namespace {

// The bytes with every malformed UTF-8 sequence replaced by U+FFFD (one per maximal malformed
// subpart), without going through UTF-16: a 100 MB answer with one bad byte stays 100 MB.
QByteArray repairUtf8(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() + 16);
    const auto* s = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    static constexpr char replacement[] = "\xEF\xBF\xBD";
    qsizetype i = 0;
    while (i < n) {
        const uchar b = s[i];
        // ASCII bytes are copied one by one and need no checking.
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        // length stays 0 for bytes that cannot begin a sequence: stray continuation bytes
        // 0x80–0xBF and the lead bytes 0xC0, 0xC1 and 0xF5–0xFF.
        int length = 0;
        uchar low = 0x80, high = 0xBF;  // the range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            // Narrowing the second byte's range rejects overlong three-byte forms after 0xE0 and
            // encoded surrogates after 0xED, as UTF-8 requires.
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            // Likewise, 0xF0 excludes overlong four-byte forms and 0xF4 excludes values above
            // U+10FFFF.
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        }
        // good counts the bytes checked so far, lead byte included. The loop stops at the first
        // byte out of range or at the end of input, so a sequence cut off by the end counts as
        // malformed.
        int good = 1;
        while (length > 0 && good < length && i + good < n) {
            const uchar c = s[i + good];
            const bool fits = good == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
            if (!fits) break;
            ++good;
        }
        // Example: E2 82 41 gives length 3 but good 2, so E2 82 become one replacement and 41 is
        // read next as ASCII.
        if (length > 0 && good == length) {
            out.append(reinterpret_cast<const char*>(s + i), length);
        } else {
            out.append(replacement, 3);
        }
        // Advancing by good, never by length, gives one replacement per maximal malformed subpart
        // and leaves the byte that broke a sequence for the next round. A lone bad lead byte has
        // good 1, so the loop always advances.
        i += good;
    }
    return out;
}

}  // namespace

std::optional<QByteArray> joinBody(XtreamBody& answer) {
    QByteArray body;
    // simdjson may read up to SIMDJSON_PADDING bytes past the data, so the capacity, not the size,
    // must cover that margin.
    const auto padded = [](qsizetype size) { return size + qsizetype(simdjson::SIMDJSON_PADDING); };
    if (answer.contentEncoding.isEmpty()) {
        // A single uncompressed part that already has the spare capacity is moved, not copied;
        // this keeps a large answer from being duplicated.
        if (answer.parts.size() == 1 &&
            answer.parts.first().capacity() >= padded(answer.parts.first().size())) {
            body = std::move(answer.parts.first());
        } else {
            body.reserve(padded(answer.size));
            // Each part is emptied as it is appended, so the parts and the joined body are not
            // both held whole.
            for (QByteArray& part : answer.parts) body.append(std::exchange(part, {}));
        }
    } else {
        try {
            ContentDecoder decoder(answer.contentEncoding, [&body](const char* data, qsizetype n) {
                // The callback throws to stop decoding once the output would pass the cap. The
                // catch below turns that, and any Error the decoder throws, into none.
                if (body.size() + n > kMaxDecodedBytes) throw Error(QString());
                body.append(data, n);
            });
            for (QByteArray& part : answer.parts) {
                decoder.feed(part.constData(), part.size());
                part = QByteArray();
            }
            decoder.finish();
        } catch (const Error&) {
            return std::nullopt;
        }
    }
    // After a successful join the caller's body is left empty.
    answer = XtreamBody();
    // The decoded path appends without reserving, so the padding is added here when the buffer
    // lacks it.
    if (body.capacity() < padded(body.size())) body.reserve(padded(body.size()));
    return body;
}

std::optional<Element> parsePadded(simdjson::dom::parser& parser, QByteArray& text) {
    Element root;
    // The final false tells simdjson not to copy into its own padded buffer. That holds only
    // because callers reserve the padding behind text.
    auto error = parser.parse(text.constData(), size_t(text.size()), false).get(root);
    // Only a UTF-8 error is retried; truncation, depth and other errors fail at once. The
    // rewritten buffer is new, so the padding is reserved again before the second parse.
    if (error == simdjson::UTF8_ERROR) {
        text = repairUtf8(text);
        text.reserve(text.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        error = parser.parse(text.constData(), size_t(text.size()), false).get(root);
    }
    if (error) return std::nullopt;
    return root;
}

std::optional<Element> parseJson(simdjson::dom::parser& parser, XtreamBody& answer) {
    auto whole = joinBody(answer);
    if (!whole) return std::nullopt;
    return parsePadded(parser, *whole);
}

std::optional<Element> member(Object object, std::string_view key) {
    Element value;
    // get yields a non-zero error for a missing key, giving none, while a JSON null still comes
    // back as an element.
    if (object.at_key(key).get(value)) return std::nullopt;
    return value;
}

std::optional<Element> present(Object object, std::string_view key) {
    auto value = member(object, key);
    if (value && value->is_null()) return std::nullopt;
    return value;
}

std::optional<QString> asText(std::optional<Element> value) {
    if (!value) return std::nullopt;
    switch (value->type()) {
        case simdjson::dom::element_type::NULL_VALUE:
            return std::nullopt;
        case simdjson::dom::element_type::STRING:
            return fromUtf8(std::string_view(*value));
        // Numbers keep their JSON type: 12 is INT64 and reads "12", while 12.0 is DOUBLE and reads
        // "12.0".
        case simdjson::dom::element_type::INT64:
            return QString::number(int64_t(*value));
        case simdjson::dom::element_type::UINT64:
            return QString::number(uint64_t(*value));
        case simdjson::dom::element_type::DOUBLE:
            return doubleText(double(*value));
        case simdjson::dom::element_type::BOOL:
            return bool(*value) ? QStringLiteral("true") : QStringLiteral("false");
        case simdjson::dom::element_type::ARRAY:
        case simdjson::dom::element_type::OBJECT:
            // Nested values are minified back to JSON text rather than dropped.
            return QString::fromStdString(simdjson::minify(*value));
    }
    return std::nullopt;
}

std::optional<QString> firstNonBlank(Object object, std::initializer_list<std::string_view> keys) {
    for (const std::string_view key : keys) {
        const auto text = asText(member(object, key));
        if (!text) continue;
        const QString trimmed = text->trimmed();
        if (!trimmed.isEmpty()) return trimmed;
    }
    return std::nullopt;
}

std::optional<qint64> readWholeNumber(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch()) return std::nullopt;
    bool ok = false;
    // The pattern allows any number of digits, but toLongLong fails beyond qint64, so
    // "99999999999999999999" gives none.
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QString> normalizeId(std::optional<Element> value) {
    if (!value || value->is_null()) return std::nullopt;
    switch (value->type()) {
        case simdjson::dom::element_type::INT64:
            return QString::number(int64_t(*value));
        case simdjson::dom::element_type::UINT64:
            return QString::number(uint64_t(*value));
        case simdjson::dom::element_type::DOUBLE:
            return integerPartText(double(*value));
        default:
            break;
    }
    // Strings and other types go through text: "0012" gives "12", "12.5" gives "12", and "abc"
    // stays "abc".
    const QString text = asText(value).value_or(QString()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (const auto whole = readWholeNumber(text)) return QString::number(*whole);
    if (const auto number = readDecimalNumber(text)) return integerPartText(*number);
    return text;
}

std::optional<int> parseSortHint(std::optional<Element> value) {
    if (!value || value->is_null()) return std::nullopt;
    // fits truncates toward zero and rejects values outside int, so 3.9 gives 3 and 3e10 gives
    // none.
    const auto fits = [](double number) -> std::optional<int> {
        if (!std::isfinite(number)) return std::nullopt;
        const double whole = std::trunc(number);
        if (whole < double(std::numeric_limits<int>::min()) ||
            whole > double(std::numeric_limits<int>::max()))
            return std::nullopt;
        return int(whole);
    };
    switch (value->type()) {
        case simdjson::dom::element_type::INT64:
            return fits(double(int64_t(*value)));
        case simdjson::dom::element_type::UINT64:
            return fits(double(uint64_t(*value)));
        case simdjson::dom::element_type::DOUBLE:
            return fits(double(*value));
        default:
            break;
    }
    // Text must be a whole number: " 7 " gives 7, but "7.5" gives none, unlike a DOUBLE 7.5, which
    // gives 7.
    const auto whole = readWholeNumber(asText(value).value_or(QString()));
    if (!whole) return std::nullopt;
    return fits(double(*whole));
}

}  // namespace stellacast::xtream
