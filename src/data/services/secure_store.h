#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace stellacast {

// The platform's secure key-value store (the desktop keyring). Every call may fail with Error.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    // The stored value, or nothing when the key is not stored.
    virtual QCoro::Task<std::optional<QString>> read(const QString& key) = 0;
    virtual QCoro::Task<void> write(const QString& key, const QString& value) = 0;
    virtual QCoro::Task<void> remove(const QString& key) = 0;
};

}  // namespace stellacast
