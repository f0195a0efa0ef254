/*
 * Installs itself as an event filter on the chosen window, so F11 and Escape presses reach the
 * fullscreen controller before the focused item. setWindow moves the filter from the old window to
 * the new one, and handleKeyPress decides whether a press is consumed. Without a controller, no
 * key is consumed.
 */
#include "presentation/widgets/fullscreen_shortcuts.h"

#include <QKeyEvent>

namespace stellacast {

FullscreenShortcuts::FullscreenShortcuts(QObject* parent) : QObject(parent) {}

void FullscreenShortcuts::setWindow(QWindow* window) {
    if (window == m_window) return;
    // The old window must stop sending its keys here, or two windows would drive one controller.
    if (m_window) m_window->removeEventFilter(this);
    m_window = window;
    if (m_window) m_window->installEventFilter(this);
    emit windowChanged();
}

void FullscreenShortcuts::setController(WindowFullscreenController* controller) {
    if (controller == m_controller) return;
    m_controller = controller;
    emit controllerChanged();
}

bool FullscreenShortcuts::handleKeyPress(const QKeyEvent& event) {
    // Only the first press counts; held-down repeats go on like any other key.
    if (!m_controller || event.isAutoRepeat()) return false;
    if (event.key() == Qt::Key_F11) {
        m_controller->toggle();
        return true;
    }
    if (event.key() == Qt::Key_Escape && m_controller->isFullscreen()) {
        m_controller->setFullscreen(false);
        return true;
    }
    return false;
}

bool FullscreenShortcuts::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses of the watched window are examined; every other event passes on through the
    // base filter.
    if (watched == m_window && event->type() == QEvent::KeyPress)
        return handleKeyPress(static_cast<const QKeyEvent&>(*event));
    return QObject::eventFilter(watched, event);
}

}  // namespace stellacast
