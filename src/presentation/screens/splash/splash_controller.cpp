#include "presentation/screens/splash/splash_controller.h"

namespace stellacast {

SplashController::SplashController(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SplashController::finished);
}

void SplashController::setHoldMs(int ms) {
    if (ms == m_holdMs) return;
    m_holdMs = ms;
    emit holdMsChanged();
}

void SplashController::shown() {
    // Frames keep coming while the splash is on screen; only the first one counts.
    if (m_started) return;
    m_started = true;
    m_timer.start(std::max(0, m_holdMs));
}

}  // namespace stellacast
