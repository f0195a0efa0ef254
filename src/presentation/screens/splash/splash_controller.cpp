#include "presentation/screens/splash/splash_controller.h"

#include "presentation/providers/app_container.h"
#include "presentation/services/navigator.h"

namespace stellacast {

SplashController::SplashController(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SplashController::finish);
}

void SplashController::setHoldMs(int ms) {
    if (ms == m_holdMs) return;
    m_holdMs = ms;
    emit holdMsChanged();
}

void SplashController::finish() {
    emit finished();
    if (m_container)
        if (Navigator* navigator = m_container->navigator()) navigator->replaceRoot(Route::home());
}

void SplashController::shown() {
    // Frames keep coming while the splash is on screen; only the first one counts.
    if (m_started) return;
    m_started = true;
    m_timer.start(std::max(0, m_holdMs));
}

}  // namespace stellacast
