/*
 * Ends the splash only when both the hold timer, started by the first shown() call, has fired and
 * the library check has returned. Whichever of the two finishes last triggers finishWhenReady().
 * The m_finished flag makes that method emit and navigate once.
 */
#include "presentation/screens/splash/splash_controller.h"

#include "presentation/providers/app_container.h"
#include "presentation/screens/library_problem/library_problem_controller.h"
#include "presentation/services/navigator.h"

namespace stellacast {

SplashController::SplashController(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SplashController::finishWhenReady);
}

void SplashController::setHoldMs(int ms) {
    if (ms == m_holdMs) return;
    m_holdMs = ms;
    emit holdMsChanged();
}

QCoro::Task<void> SplashController::checkLibrary() {
    // The coroutine can resume after this controller is gone; checking the guard stops it from
    // touching members then.
    QPointer<SplashController> self(this);
    QPointer<AppContainer> container = m_container;
    std::optional<Route> problem =
        co_await LibraryProblemController::problemRoute(std::move(container));
    if (!self) co_return;
    if (problem) m_root = *problem;
    m_checked = true;
    finishWhenReady();
}

void SplashController::finishWhenReady() {
    // Called by both the timer and the check. With the default hold of 0, the check finishing
    // usually decides.
    if (m_finished || !m_checked || m_timer.isActive()) return;
    m_finished = true;
    emit finished();
    if (m_container)
        if (Navigator* navigator = m_container->navigator()) navigator->replaceRoot(m_root);
}

void SplashController::shown() {
    // Frames keep coming while the splash is on screen; only the first one counts.
    if (m_started) return;
    m_started = true;
    // A negative hold is treated as zero.
    m_timer.start(std::max(0, m_holdMs));
    checkLibrary();
}

}  // namespace stellacast
