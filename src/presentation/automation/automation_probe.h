#pragma once

#include <QObject>
#include <QPointer>

class QLocalServer;
class QQuickWindow;

namespace stellacast {

class AppContainer;

// A read-only view of the running player for end-to-end tests, which drive the player with real
// X key events and need to know what it shows. It exists only when STELLACAST_AUTOMATION_SOCKET
// names a local socket path (the socket is made owner-only). Each line a client sends is answered
// with one line of JSON: the current screen, the open sheets and dialog, the focused control, the
// visible texts and the state of every visible video surface. It never takes input of any kind:
// whatever a client sends besides a request line is ignored.
class AutomationProbe : public QObject {
    Q_OBJECT
public:
    // Starts listening when the environment asks for it; nullptr otherwise (normal runs).
    static AutomationProbe* startIfRequested(AppContainer& container, QQuickWindow* window,
                                             QObject* parent);

private:
    AutomationProbe(AppContainer& container, QQuickWindow* window, QObject* parent);
    bool listen(const QString& path);
    QByteArray snapshot() const;

    AppContainer& m_container;
    QPointer<QQuickWindow> m_window;
    QLocalServer* m_server = nullptr;
};

}  // namespace stellacast
