#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QTimer>

namespace stellacast {

// Decides when the splash gives way to the home shell. It needs no user action and no data:
// it only stays long enough to be seen once the first frame is up.
class SplashController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int holdMs READ holdMs WRITE setHoldMs NOTIFY holdMsChanged)
public:
    static constexpr int kDefaultHoldMs = 900;

    explicit SplashController(QObject* parent = nullptr);

    int holdMs() const { return m_holdMs; }
    void setHoldMs(int ms);

    // Called by the view once its first frame is on screen.
    Q_INVOKABLE void shown();

signals:
    void holdMsChanged();
    void finished();

private:
    int m_holdMs = kDefaultHoldMs;
    bool m_started = false;
    QTimer m_timer;
};

}  // namespace stellacast
