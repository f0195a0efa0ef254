#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace stellacast {

class AppContainer;

// Decides when the splash gives way to the home shell. It needs no user action and no data:
// it only stays long enough to be seen once the first frame is up, then asks the navigator to
// make the home shell the root screen.
class SplashController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int holdMs READ holdMs WRITE setHoldMs NOTIFY holdMsChanged)
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer)
public:
    static constexpr int kDefaultHoldMs = 900;

    explicit SplashController(QObject* parent = nullptr);

    int holdMs() const { return m_holdMs; }
    void setHoldMs(int ms);
    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container) { m_container = container; }

    // Called by the view once its first frame is on screen.
    Q_INVOKABLE void shown();

signals:
    void holdMsChanged();
    void finished();

private:
    void finish();

    QPointer<AppContainer> m_container;
    int m_holdMs = kDefaultHoldMs;
    bool m_started = false;
    QTimer m_timer;
};

}  // namespace stellacast
