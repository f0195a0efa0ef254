#include "core/utils/window_fullscreen_controller.h"

#include <QCoro/QCoroSignal>
#include <chrono>

namespace stellacast {

namespace {
// Window managers normally answer within a frame or two; without one (a bare X server) the
// state may never be confirmed, so the wait is bounded.
constexpr std::chrono::milliseconds kWindowManagerWait{1000};
}  // namespace

void WindowFullscreenController::init(QWindow* window) {
    m_window = window;
    m_fullscreen = window && window->visibility() == QWindow::FullScreen;
}

void WindowFullscreenController::attachWindow(QWindow* window) {
    m_window = window;
}

QCoro::Task<void> WindowFullscreenController::setFullscreen(bool fullscreen) {
    if (fullscreen == m_fullscreen) co_return;
    m_fullscreen = fullscreen;
    QPointer<QWindow> window = m_window;
    if (window) {
        const QWindow::Visibility target = fullscreen ? QWindow::FullScreen : m_windowedVisibility;
        if (fullscreen) {
            const QWindow::Visibility now = window->visibility();
            if (now == QWindow::Maximized || now == QWindow::Windowed) m_windowedVisibility = now;
            window->showFullScreen();
        } else if (m_windowedVisibility == QWindow::Maximized) {
            window->showMaximized();
        } else {
            window->showNormal();
        }
        if (window && window->visibility() != target)
            co_await qCoro(window.data(), &QWindow::visibilityChanged, kWindowManagerWait);
    }
    emit fullscreenChanged(m_fullscreen);
}

QCoro::Task<void> WindowFullscreenController::toggle() {
    return setFullscreen(!m_fullscreen);
}

}  // namespace stellacast
