#pragma once

#include <QString>
#include <QStringView>

// Small character tests shared by the M3U line rules and the entry classifier. Playlist text is
// matched the way the original rules were written: digits and word characters are ASCII only,
// white space is the ECMAScript set, and letter case is ignored for ASCII letters only.
namespace stellacast::text {

constexpr bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

constexpr bool isWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isDigit(c) || c == u'_';
}

constexpr char16_t asciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? c + 32 : c;
}

// ECMAScript white space and line terminators: what "\s" matches and what trimming removes.
constexpr bool isSpace(char16_t c) {
    if (c < 0x80) return c == u' ' || (c >= 0x09 && c <= 0x0D);
    switch (c) {
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

inline QStringView trimmed(QStringView s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isSpace(s[begin].unicode())) ++begin;
    while (end > begin && isSpace(s[end - 1].unicode())) --end;
    return s.sliced(begin, end - begin);
}

inline qsizetype skipSpaces(QStringView s, qsizetype at) {
    while (at < s.size() && isSpace(s[at].unicode())) ++at;
    return at;
}

inline qsizetype digitRun(QStringView s, qsizetype at) {
    qsizetype end = at;
    while (end < s.size() && isDigit(s[end].unicode())) ++end;
    return end - at;
}

// The word (ASCII, given in lower case) at s[at], ignoring the case of ASCII letters only.
inline bool wordAt(QStringView s, qsizetype at, std::u16string_view lowerWord) {
    if (at < 0 || at + qsizetype(lowerWord.size()) > s.size()) return false;
    for (size_t i = 0; i < lowerWord.size(); ++i)
        if (asciiLower(s[at + qsizetype(i)].unicode()) != lowerWord[i]) return false;
    return true;
}

inline bool startsWith(QStringView s, std::u16string_view prefix) {
    return s.size() >= qsizetype(prefix.size()) &&
           std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()), prefix.size()) ==
               prefix;
}

inline bool isAscii(QStringView s) {
    // No early exit: the loop stays simple enough for the compiler to vectorize.
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    char16_t bits = 0;
    for (qsizetype i = 0; i < s.size(); ++i) bits |= p[i];
    return bits < 0x80;
}

// Full Unicode lower-casing (QString::toLower applies the one-to-many mappings such as U+0130);
// ASCII text takes a copy-free-of-tables path because nearly every playlist text is ASCII.
inline QString lowerCased(QStringView s) {
    if (!isAscii(s)) return s.toString().toLower();
    QString out(s.size(), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < s.size(); ++i) o[i] = asciiLower(s[i].unicode());
    return out;
}

// A whole number from ASCII digits (at most a few, so it never overflows).
inline int digitsValue(QStringView digits) {
    int value = 0;
    for (const QChar c : digits) value = value * 10 + (c.unicode() - u'0');
    return value;
}

}  // namespace stellacast::text
