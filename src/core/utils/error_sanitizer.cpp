#include "core/utils/error_sanitizer.h"

namespace stellacast {

namespace {

// White space as regular expressions of the web platform see it: the ASCII spaces and line
// ends, no-break space, the byte-order mark and every Unicode space separator.
bool isWhiteSpace(QChar c) {
    switch (c.unicode()) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0xA0:
        case 0xFEFF:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            return c.category() == QChar::Separator_Space;
    }
}

// Length of the scheme prefix at position i ("https://" or "http://"), or 0.
qsizetype schemeAt(const QString& text, qsizetype i) {
    for (const QLatin1String prefix : {QLatin1String("https://"), QLatin1String("http://")})
        if (QStringView(text).mid(i).startsWith(prefix)) return prefix.size();
    return 0;
}

}  // namespace

QString sanitizeErrorMessage(const QString& text) {
    QString out;
    qsizetype copiedUpTo = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype prefix = schemeAt(text, i);
        qsizetype end = i + prefix;
        while (prefix > 0 && end < text.size() && !isWhiteSpace(text.at(end))) ++end;
        // An address needs at least one character after its scheme.
        if (prefix == 0 || end == i + prefix) {
            ++i;
            continue;
        }
        out += QStringView(text).mid(copiedUpTo, i - copiedUpTo);
        out += QStringLiteral("[link removed]");
        copiedUpTo = i = end;
    }
    if (copiedUpTo == 0) return text;
    out += QStringView(text).mid(copiedUpTo);
    return out;
}

}  // namespace stellacast
