#pragma once

// Reading Xtream Codes answers with simdjson. Included only by the files that read answers:
// simdjson's header is large.
#include <simdjson.h>

#include <QByteArray>

#include <QString>
#include <optional>
#include <string_view>
#include "data/services/xtream/xtream_body.h"

namespace stellacast::xtream {

using Element = simdjson::dom::element;
using Object = simdjson::dom::object;

// Decodes (gzip, deflate) and parses an answer. Invalid UTF-8 inside strings is replaced (U+FFFD)
// rather than failing the whole answer; nesting deeper than the parser's limit, truncated or
// non-JSON text gives none. The element lives as long as the parser. The body gets simdjson's
// padding behind its end (reserved, not part of its size), so a large answer is not copied.
std::optional<Element> parseJson(simdjson::dom::parser& parser, XtreamBody& answer);

// The whole body in one buffer with simdjson's padding reserved behind it, its content encoding
// undone; none for corrupt compressed data or a decoded body over the size cap. Empties answer.
std::optional<QByteArray> joinBody(XtreamBody& answer);
// Parses text that has the padding reserved, repairing malformed UTF-8 (text may be replaced).
std::optional<Element> parsePadded(simdjson::dom::parser& parser, QByteArray& text);

// The member of an object; a missing member gives none (a JSON null is a member).
std::optional<Element> member(Object object, std::string_view key);
// The member, with a JSON null counted as missing.
std::optional<Element> present(Object object, std::string_view key);

// A value as text: strings as they are, numbers in decimal (a fractional number keeps its
// point: 12.0 reads "12.0"), booleans as true/false, arrays and objects as compact JSON. A
// missing value or a JSON null gives none.
std::optional<QString> asText(std::optional<Element> value);
QString fromUtf8(std::string_view text);

// The first member among the keys whose text, trimmed, is not empty; that text trimmed.
std::optional<QString> firstNonBlank(Object object, std::initializer_list<std::string_view> keys);

// Text read as a whole decimal number (surrounding blanks allowed, an optional sign); none for
// anything else.
std::optional<qint64> readWholeNumber(const QString& text);

// Text read as a finite decimal number ("7.4", "-3", "1e3"); none for anything else.
std::optional<double> readDecimalNumber(const QString& text);

// Ids as the server means them: a number or a numeric text gives the decimal text of its
// integer part ("12.0" and 12 both give "12"); other text is trimmed; empty text, a missing
// value and null give none.
std::optional<QString> normalizeId(std::optional<Element> value);
// The sort position of an item: a number's integer part, or its text read as a whole number.
std::optional<int> parseSortHint(std::optional<Element> value);

}  // namespace stellacast::xtream
