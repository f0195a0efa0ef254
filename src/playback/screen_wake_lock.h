#pragma once

#include <QCoro/QCoroTask>
#include <QDBusPendingReply>
#include <QObject>
#include <QPointer>
#include <optional>

namespace stellacast {

// Keeps the screen awake while held, through the desktop's org.freedesktop.ScreenSaver
// service on the session bus. Where no such service answers, holding it does nothing (one line
// on stderr says so). Releasing before the service has answered still releases the inhibition
// once the answer arrives.
class ScreenWakeLock : public QObject {
    Q_OBJECT
public:
    explicit ScreenWakeLock(QObject* parent = nullptr);
    ~ScreenWakeLock() override;  // releases

    void acquire();
    void release();
    bool isHeld() const { return m_wanted; }

private:
    static QCoro::Task<void> inhibit(QPointer<ScreenWakeLock> self,
                                     QDBusPendingReply<quint32> pending);
    void onInhibited(quint32 cookie);

    bool m_wanted = false;
    bool m_pending = false;           // an Inhibit call is on its way
    std::optional<quint32> m_cookie;  // the service's token for our inhibition
};

}  // namespace stellacast
