/*
 * Percent-escapes every UTF-8 byte outside letters, digits, "_" and "-" as two uppercase hex
 * digits.
 */
#include "core/utils/file_name_part.h"

namespace stellacast {

QString safeFileNamePart(const QString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        // Unsigned so that bytes from 0x80 up index kHex correctly: "é" gives "%C3%A9", and "%"
        // itself becomes "%25", which keeps different texts apart.
        const auto byte = static_cast<unsigned char>(c);
        const bool safe = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || byte == '_' || byte == '-';
        if (safe) {
            out += QLatin1Char(c);
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[byte >> 4]);
            out += QLatin1Char(kHex[byte & 0xF]);
        }
    }
    return out;
}

}  // namespace stellacast
