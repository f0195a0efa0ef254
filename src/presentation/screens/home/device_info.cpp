/*
 * Shows the device identity held by the container's DeviceIdentity service. Setting a container
 * relays that service's changed signal and asks it for credentials; the getters read the service
 * on every call and give empty values without a container.
 */
#include "presentation/screens/home/device_info.h"

#include "data/services/cloud/device_identity.h"
#include "presentation/providers/app_container.h"

namespace stellacast {

DeviceInfo::DeviceInfo(QObject* parent) : QObject(parent) {}

void DeviceInfo::setContainer(AppContainer* container) {
    if (container == m_container) return;
    m_container = container;
    if (m_container) {
        DeviceIdentity& identity = m_container->service<DeviceIdentity>();
        // The relayed signal makes views re-read deviceId and deviceKey once the identity arrives.
        connect(&identity, &DeviceIdentity::changed, this, &DeviceInfo::changed);
        // Makes the identifier on first use; the answer arrives through changed().
        identity.credentials();
    }
    emit changed();
}

QString DeviceInfo::deviceId() const {
    return m_container ? m_container->service<DeviceIdentity>().deviceId() : QString();
}

QString DeviceInfo::deviceKey() const {
    const QString key =
        m_container ? m_container->service<DeviceIdentity>().deviceKey() : QString();
    return key.isEmpty() ? QStringLiteral("\u2014") : key;
}

}  // namespace stellacast
