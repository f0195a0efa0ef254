#pragma once

#include <QString>

#include "data/services/secure_store.h"

namespace stellacast {

// The desktop keyring (Secret Service on Linux) through QtKeychain. All entries of the program
// live under one service name. A key that is not stored reads as no value; every other keyring
// failure (no Secret Service, a locked collection, a refused access) throws Error.
class KeychainSecureStore : public SecureStore {
public:
    static constexpr const char* kServiceName = "stellacast";

    explicit KeychainSecureStore(QString serviceName = QString::fromLatin1(kServiceName));

    QCoro::Task<std::optional<QString>> read(const QString& key) override;
    QCoro::Task<void> write(const QString& key, const QString& value) override;
    QCoro::Task<void> remove(const QString& key) override;

private:
    QString m_serviceName;
};

}  // namespace stellacast
