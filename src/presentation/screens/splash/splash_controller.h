#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "presentation/services/route.h"

namespace stellacast {

class AppContainer;

// Decides when and to what the splash gives way. It needs no user action: it stays until its
// first frame is up and the library has opened (plus an optional hold), then asks the
// navigator to make the home shell the root screen (or the library-problem screen, when the
// library cannot be opened).
class SplashController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int holdMs READ holdMs WRITE setHoldMs NOTIFY holdMsChanged)
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer)
public:
    // No hold: the home screen is what a user waits for, and the splash's first frame has
    // already shown that the player is starting.
    static constexpr int kDefaultHoldMs = 0;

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
    QCoro::Task<void> checkLibrary();
    void finishWhenReady();

    QPointer<AppContainer> m_container;
    int m_holdMs = kDefaultHoldMs;
    bool m_started = false;
    bool m_checked = false;
    bool m_finished = false;
    Route m_root = Route::home();
    QTimer m_timer;
};

}  // namespace stellacast
