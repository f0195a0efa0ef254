#include "data/services/parental_control_service.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include "build_settings.h"
#include "data/services/secure_store.h"

namespace stellacast {

namespace {
constexpr const char* kPinSalt = "qubelmo_childsafe_kay::";

QString pinHashKey() {
    return QString::fromLatin1(ParentalControlService::kPinHashKey);
}
}  // namespace

ParentalControlService::ParentalControlService(SecureStore& store) : m_store(store) {}

QString ParentalControlService::hashPin(const QString& pin) {
    const QByteArray salted = QByteArray(kPinSalt) + pin.toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(salted, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<bool> ParentalControlService::hasPin() {
    const std::optional<QString> stored = co_await m_store.read(pinHashKey());
    co_return stored.has_value() && !stored->isEmpty();
}

QCoro::Task<void> ParentalControlService::setPin(QString pin) {
    co_await m_store.write(pinHashKey(), hashPin(pin));
}

QCoro::Task<bool> ParentalControlService::verifyPin(QString pin) {
    const std::optional<QString> stored = co_await m_store.read(pinHashKey());
    if (!stored || stored->isEmpty()) co_return false;
    co_return *stored == hashPin(pin);
}

QCoro::Task<void> ParentalControlService::removePin() {
    co_await m_store.remove(pinHashKey());
}

QCoro::Task<void> ParentalControlService::ensureDefaultPin() {
    // A build without a default PIN leaves the first PIN to the user.
    const QString defaultPin = QString::fromUtf8(build::kDefaultParentalPin);
    if (defaultPin.isEmpty()) co_return;
    // Awaited into a variable, not inside the condition: docs/coroutines.md, rule 2.
    const bool stored = co_await hasPin();
    if (stored) co_return;
    co_await setPin(defaultPin);
}

// ---------------------------------------------------------------------------------------------

const char* const kAdultGroupPattern =
    R"((?:^|[^0-9])(?:\+\s*18|18\s*\+)(?:[^0-9]|$)|\bxxx\b|\badults?\b|\bporn\w*\b|\berotic\w*|)"
    R"(\bplayboy\b|\bfor\s*adults?\b|\badult\s*only\b|\bhot\s*tv\b|\bvip\s*adult\w*\b|)"
    R"(\bbrazzers\b|\bhentai\b|\bswing(?:er)?s?\b)";

namespace {

// Category names come from playlists and may hold any text, so the match must follow the
// ECMAScript rules the pattern was written for, which differ from PCRE's in two places:
//  - ignoring case in ECMAScript (non-Unicode) maps each code unit to its upper case, but
//    never maps a non-ASCII character onto an ASCII one; PCRE's Unicode case folding would
//    let "ſ" (long s) match "s" and the Kelvin sign match "k".
//  - ECMAScript's \s also matches the Unicode space separators, no-break space and BOM.
// So the name is upper-cased on its ASCII letters only, the pattern's letters are upper-cased,
// and \s / \S become explicit classes. \w and \b are ASCII in both engines.
constexpr const char* kEcmaSpace =
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    "\\x{205F}\\x{3000}\\x{FEFF}";

QString toPcre(const QString& ecma) {
    QString out;
    for (qsizetype i = 0; i < ecma.size(); ++i) {
        const QChar c = ecma.at(i);
        if (c == QLatin1Char('\\') && i + 1 < ecma.size()) {
            const QChar next = ecma.at(++i);
            if (next == QLatin1Char('s'))
                out += QStringLiteral("[") + QLatin1String(kEcmaSpace) + QStringLiteral("]");
            else if (next == QLatin1Char('S'))
                out += QStringLiteral("[^") + QLatin1String(kEcmaSpace) + QStringLiteral("]");
            else
                out += c, out += next;
            continue;
        }
        out += (c.unicode() < 128) ? c.toUpper() : c;
    }
    return out;
}

QString asciiUpper(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return out;
}

const QRegularExpression& adultPattern() {
    static const QRegularExpression re(toPcre(QString::fromLatin1(kAdultGroupPattern)));
    return re;
}

}  // namespace

bool isAdultGroupName(const std::optional<QString>& name) {
    if (!name || name->isEmpty()) return false;
    return adultPattern().match(asciiUpper(*name)).hasMatch();
}

}  // namespace stellacast
