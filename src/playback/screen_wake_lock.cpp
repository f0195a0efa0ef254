/*
 * Holds a screen-saver inhibition over D-Bus: acquire sends an asynchronous Inhibit call, a
 * detached coroutine waits for the cookie, and release or a late answer sends UnInhibit. The flags
 * m_wanted, m_pending and m_cookie together make repeated acquire and release calls harmless and
 * see that a cookie arriving after release is still given back.
 */
#include "playback/screen_wake_lock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QCoro/QCoroDBusPendingReply>
#include <QDBusPendingReply>
#include <cstdio>

#include "core/utils/app_identity.h"

namespace stellacast {
namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

void skip(const QString& why) {
    std::fprintf(stderr, "screen wake lock skipped: %s\n", qPrintable(why));
}

void unInhibit(quint32 cookie) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    // Sent with a 5000 ms timeout and not awaited; its reply and any error are ignored.
    QDBusConnection::sessionBus().asyncCall(call, 5000);
}

}  // namespace

ScreenWakeLock::ScreenWakeLock(QObject* parent) : QObject(parent) {}

ScreenWakeLock::~ScreenWakeLock() {
    release();
}

void ScreenWakeLock::acquire() {
    if (m_wanted) return;
    m_wanted = true;
    // With a call still pending, its answer finds m_wanted true again and keeps the cookie.
    if (m_pending || m_cookie) return;  // the earlier inhibition simply stays
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        skip(QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QString::fromLatin1(kAppDisplayName) << QStringLiteral("Playing video");
    m_pending = true;
    inhibit(this, bus.asyncCall(call, 5000));
}

QCoro::Task<void> ScreenWakeLock::inhibit(QPointer<ScreenWakeLock> self,
                                          QDBusPendingReply<quint32> pending) {
    const QDBusPendingReply<quint32> reply = co_await pending;
    // Cleared before the error check, so after a failed call and a release the next acquire can
    // send a fresh Inhibit.
    if (self) self->m_pending = false;
    if (reply.isError()) {
        skip(reply.error().message());
        co_return;
    }
    // An answer that arrives after the lock is gone is still undone.
    if (self)
        self->onInhibited(reply.value());
    else
        unInhibit(reply.value());
}

void ScreenWakeLock::onInhibited(quint32 cookie) {
    if (m_wanted) {
        m_cookie = cookie;
        return;
    }
    unInhibit(cookie);  // released while the call was on its way
}

void ScreenWakeLock::release() {
    if (!m_wanted) return;
    m_wanted = false;
    // Emptying m_cookie lets the next acquire send a fresh Inhibit.
    if (m_cookie) unInhibit(*std::exchange(m_cookie, std::nullopt));
}

}  // namespace stellacast
