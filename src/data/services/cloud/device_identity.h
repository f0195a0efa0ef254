#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

namespace stellacast {

class DioClient;
class SecureStore;

// The identifier and key by which the cloud service knows this device.
struct DeviceCredentials {
    QString deviceId;
    std::optional<QString> deviceKey;
};

// The one source of the device's identity: a random, locally administered MAC-form identifier
// made once, registered with the cloud service for its key, both kept in the secure store.
// Without a secure store there is no identity and every cloud call is skipped.
class DeviceIdentity : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool available READ isAvailable NOTIFY changed)
    Q_PROPERTY(bool obtaining READ isObtaining NOTIFY changed)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY changed)
    Q_PROPERTY(QString deviceKey READ deviceKey NOTIFY changed)
public:
    // store may be null: no secure store.
    DeviceIdentity(SecureStore* store, DioClient& client, QObject* parent = nullptr);

    // The identifier and key, made and registered when needed. Nothing without a secure store
    // (one line on stderr the first time). The key is nothing while registration fails; the
    // next call tries again. Concurrent calls share one attempt.
    QCoro::Task<std::optional<DeviceCredentials>> credentials();

    // Turned off (the command line's --no-cloud): no identity, without the stderr line.
    void setDisabled(bool disabled) { m_disabled = disabled; }

    bool isAvailable() const { return m_available; }
    bool isObtaining() const { return m_obtaining; }
    // Empty until known.
    QString deviceId() const { return m_deviceId.value_or(QString()); }
    QString deviceKey() const { return m_deviceKey.value_or(QString()); }

    // A random locally administered unicast MAC-48 address, "02:5A:0C:91:7E:3B" style.
    static QString makeIdentifier();

signals:
    void changed();
    void attemptEnded();

private:
    QCoro::Task<void> obtain();
    struct Registration {
        std::optional<QString> key;
        bool alreadyRegistered = false;  // the service knows this identifier (409)
    };
    QCoro::Task<Registration> registerDevice(QString deviceId);
    void unavailable();

    SecureStore* m_store;
    DioClient& m_client;
    bool m_available = true;
    bool m_obtaining = false;
    bool m_reported = false;
    bool m_disabled = false;
    std::optional<QString> m_deviceId;
    std::optional<QString> m_deviceKey;
};

}  // namespace stellacast
