#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace stellacast {

class SecureStore;

// Keeps a salted hash of the 4-digit parental PIN in the secure store and checks PINs.
// A failure of the secure store surfaces as a failure of the calling operation.
class ParentalControlService {
public:
    static constexpr const char* kPinHashKey = "parental_pin_hash";

    explicit ParentalControlService(SecureStore& store);

    QCoro::Task<bool> hasPin();
    QCoro::Task<void> setPin(QString pin);
    QCoro::Task<bool> verifyPin(QString pin);
    QCoro::Task<void> removePin();
    // Stores the build's default PIN when none is stored; called on every start. A build whose
    // default PIN is empty seeds nothing.
    QCoro::Task<void> ensureDefaultPin();

    // Lower-case hexadecimal SHA-256 of the UTF-8 bytes of the salt followed by the PIN.
    static QString hashPin(const QString& pin);

private:
    SecureStore& m_store;
};

// The adult-name pattern, verbatim, with ECMAScript (non-Unicode) semantics and ignoring case.
extern const char* const kAdultGroupPattern;

// Whether a category name looks like adult content. False for none or an empty name.
bool isAdultGroupName(const std::optional<QString>& name);

}  // namespace stellacast
