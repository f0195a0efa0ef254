/*
 * Obtains and caches the device's cloud credentials. credentials is the entry point: it returns
 * nothing when disabled or without a store. If an attempt is already running it waits for
 * attemptEnded; otherwise it starts obtain when the identifier or the key is missing. obtain reads
 * both values from the secure store, makes and saves an identifier if there is none, and registers
 * for a key when none is stored, retrying once with a new identifier after a 409. Each step emits
 * changed so the properties update, and after a store exception credentials returns nothing.
 */
#include "data/services/cloud/device_identity.h"

#include <QCoro/QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <cstdio>

#include "data/services/cloud/dio_client.h"
#include "data/services/cloud/ordered_json.h"
#include "data/services/secure_store.h"

namespace stellacast {

namespace {

constexpr const char* kDeviceId = "device_id";
constexpr const char* kDeviceKey = "device_key";

}  // namespace

DeviceIdentity::DeviceIdentity(SecureStore* store, DioClient& client, QObject* parent)
    : QObject(parent), m_store(store), m_client(client), m_available(store != nullptr) {}

QString DeviceIdentity::makeIdentifier() {
    QStringList octets;
    for (int i = 0; i < 6; ++i) {
        quint32 octet = QRandomGenerator::system()->bounded(256u);
        // Setting bit 1 and clearing bit 0 of the first octet marks the address locally
        // administered and unicast. For example, a draw of 0xA5 becomes 0xA6.
        if (i == 0) octet = (octet | 0x02u) & ~0x01u;  // locally administered, unicast
        // Each octet is two upper-case hex digits, zero-padded, so 10 becomes "0A".
        octets << QStringLiteral("%1").arg(octet, 2, 16, QLatin1Char('0')).toUpper();
    }
    return octets.join(QLatin1Char(':'));
}

void DeviceIdentity::unavailable() {
    const bool wasAvailable = m_available;
    m_available = false;
    m_obtaining = false;
    m_deviceId.reset();
    m_deviceKey.reset();
    // The stderr line is printed once per object, however often the missing store is met.
    if (!m_reported) {
        m_reported = true;
        std::fprintf(stderr,
                     "No secure store: the device has no cloud identity; cloud calls "
                     "are skipped.\n");
        std::fflush(stderr);
    }
    // changed fires only on the change from available to unavailable, so repeated calls emit
    // nothing.
    if (wasAvailable) emit changed();
}

QCoro::Task<std::optional<DeviceCredentials>> DeviceIdentity::credentials() {
    // The QPointer detects that the object was destroyed while suspended at a co_await.
    QPointer<DeviceIdentity> self(this);
    if (m_disabled) co_return std::nullopt;
    if (!m_store) {
        unavailable();
        co_return std::nullopt;
    }
    if (m_obtaining) {
        // A second caller waits for the running attempt to end instead of starting another one,
        // then reads the shared result.
        co_await qCoro(this, &DeviceIdentity::attemptEnded);
    } else if (!m_deviceId || !m_deviceKey) {
        co_await obtain();
    }
    // A failed registration leaves the key empty but still returns the identifier. The next call
    // sees no key and runs obtain again.
    if (!self || !m_available || !m_deviceId) co_return std::nullopt;
    co_return DeviceCredentials{*m_deviceId, m_deviceKey};
}

QCoro::Task<void> DeviceIdentity::obtain() {
    QPointer<DeviceIdentity> self(this);
    m_obtaining = true;
    emit changed();
    const QString idKey = QString::fromLatin1(kDeviceId);
    const QString keyKey = QString::fromLatin1(kDeviceKey);
    try {
        std::optional<QString> id = co_await m_store->read(idKey);
        std::optional<QString> key = co_await m_store->read(keyKey);
        if (!self) co_return;
        // A new identifier makes any stored key invalid, because that key belonged to the old
        // identifier.
        if (!id || id->isEmpty()) {
            const QString made = makeIdentifier();
            co_await m_store->write(idKey, made);
            id = made;
            key.reset();
        }
        if (!self) co_return;
        m_deviceId = id;
        emit changed();  // the identifier shows before the key is known
        if (!key || key->isEmpty()) {
            Registration registration = co_await registerDevice(*id);
            if (!self) co_return;
            if (registration.alreadyRegistered) {
                // Someone else holds this identifier: a new one, registered once more.
                const QString made = makeIdentifier();
                co_await m_store->write(idKey, made);
                if (!self) co_return;
                m_deviceId = made;
                emit changed();
                registration = co_await registerDevice(made);
                if (!self) co_return;
            }
            key = registration.key;
            // A key is saved only when registration returned one. Otherwise it stays absent, so
            // the next credentials call registers again.
            if (key) co_await m_store->write(keyKey, *key);
            if (!self) co_return;
        }
        m_deviceKey = key;
        m_obtaining = false;
        emit changed();
        // attemptEnded releases callers waiting in credentials, so it must come after the state
        // updates above.
        emit attemptEnded();
    } catch (const std::exception&) {
        if (!self) co_return;
        // The store refused: treated as having none.
        unavailable();
        emit attemptEnded();
    }
}

QCoro::Task<DeviceIdentity::Registration> DeviceIdentity::registerDevice(QString deviceId) {
    OrderedJson body;
    body.add(QStringLiteral("device_id"), deviceId);
    const QByteArray bytes = body.toJson();
    const QString path = QStringLiteral("/api.php?action=register_device");
    Registration result;
    std::optional<int> status;
    QByteArray answer;
    try {
        // A failure that is not a DioException records no status and continues with an empty
        // answer, which yields no key.
        answer = co_await m_client.post(path, bytes);
    } catch (const DioException& error) {
        status = error.status();
    } catch (const std::exception&) {
        status.reset();
    }
    // Only status 409 means the identifier is taken. Any other status, or a body without a
    // non-empty string device_key, gives no key.
    if (status == 409) {
        result.alreadyRegistered = true;
        co_return result;
    }
    const QJsonValue key =
        QJsonDocument::fromJson(answer).object().value(QStringLiteral("device_key"));
    if (key.isString() && !key.toString().isEmpty()) result.key = key.toString();
    co_return result;
}

}  // namespace stellacast
