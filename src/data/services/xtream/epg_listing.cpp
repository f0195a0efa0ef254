/*
 * Turns the JSON of a "get_short_epg" answer into programmes sorted by start time. programmesFrom
 * parses the body once, finds the listing array and passes each element to parseListing.
 * parseListing needs both a start and an end from guideTime and runs the title and description
 * through decodeGuideText. Elements that are not objects or lack either time are dropped one at a
 * time; they do not fail the answer.
 */
#include "data/services/xtream/epg_listing.h"

#include <QStringDecoder>
#include <algorithm>
#include <cmath>

#include "data/services/xtream/xtream_json.h"

namespace stellacast::xtream {

namespace {

std::optional<EpgProgram> parseListing(Element element) {
    if (!element.is_object()) return std::nullopt;
    const Object object(element);
    // Each time prefers the numeric timestamp member and falls back to the text member. A
    // programme missing either time is dropped.
    const auto start =
        guideTime(asText(member(object, "start_timestamp")), asText(member(object, "start")));
    const auto end =
        guideTime(asText(member(object, "stop_timestamp")), asText(member(object, "end")));
    if (!start || !end) return std::nullopt;
    EpgProgram programme;
    programme.title =
        decodeGuideText(asText(member(object, "title"))).value_or(QStringLiteral("Untitled"));
    programme.description = decodeGuideText(asText(member(object, "description")));
    programme.start = *start;
    programme.end = *end;
    return programme;
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // hasError reports any invalid sequence, so bytes that are not UTF-8 give none rather than
    // text full of replacement characters.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<QString> decodeGuideText(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    const QByteArray latin = text->toUtf8();
    // The standard alphabet is tried first, then the URL-safe one. AbortOnBase64DecodingErrors
    // makes any stray character fail the decode instead of being skipped.
    for (const auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        const auto decoded = QByteArray::fromBase64Encoding(
            latin, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) continue;
        if (auto utf8 = strictUtf8(*decoded)) return utf8;
    }
    // Text that is not Base64 of valid UTF-8 under either alphabet is kept as sent.
    return text;
}

std::optional<QDateTime> guideTime(const std::optional<QString>& timestamp,
                                   const std::optional<QString>& text) {
    if (timestamp) {
        const auto number = readDecimalNumber(timestamp->trimmed());
        // Only numbers above 0 and below 1e13 count, and any fraction is cut off, so 1714593600.9
        // gives second 1714593600. Any other value falls through to the text.
        if (number && *number > 0 && *number < 1e13) {
            return QDateTime::fromSecsSinceEpoch(qint64(std::trunc(*number)), Qt::UTC);
        }
    }
    if (!text) return std::nullopt;
    QString value = text->trimmed();
    if (value.isEmpty()) return std::nullopt;
    // Example: "2024-05-01 20:00:00" becomes "2024-05-01T20:00:00Z", ISO text that Qt reads as
    // 20:00 UTC. Only the first blank is replaced.
    if (!value.contains(QLatin1Char('T'))) {
        const qsizetype blank = value.indexOf(QLatin1Char(' '));
        if (blank >= 0) value[blank] = QLatin1Char('T');
    }
    value += QLatin1Char('Z');
    QDateTime when = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!when.isValid()) return std::nullopt;
    return when.toUTC();
}

std::optional<QList<EpgProgram>> programmesFrom(XtreamBody body) {
    simdjson::dom::parser parser;
    const auto root = parseJson(parser, body);
    if (!root) return std::nullopt;
    std::optional<Element> list;
    if (root->is_array()) {
        list = *root;
    } else if (root->is_object()) {
        list = present(Object(*root), "epg_listings");
        // An object without "epg_listings" is an answer with no programmes, not a bad shape.
        if (!list) return QList<EpgProgram>();
    }
    if (!list || !list->is_array()) return std::nullopt;
    QList<EpgProgram> programmes;
    for (Element element : simdjson::dom::array(*list)) {
        if (auto programme = parseListing(element)) programmes.append(std::move(*programme));
    }
    // stable_sort keeps the server's order among programmes with the same start.
    std::stable_sort(programmes.begin(), programmes.end(),
                     [](const EpgProgram& a, const EpgProgram& b) { return a.start < b.start; });
    return programmes;
}

}  // namespace stellacast::xtream
