#pragma once

#include <QtQml/qqml.h>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include "core/utils/window_fullscreen_controller.h"

class QKeyEvent;

namespace stellacast {

struct WindowFullscreenControllerForeign {
    Q_GADGET
    QML_FOREIGN(stellacast::WindowFullscreenController)
    QML_NAMED_ELEMENT(WindowFullscreenController)
    QML_UNCREATABLE("Reached through AppContainer.fullscreen")
};

// The fullscreen keys for every screen. It sees key presses before the focused screen does:
// F11 toggles fullscreen and is consumed; Escape leaves fullscreen and is consumed only while
// fullscreen; every other key, and Escape in a window, goes on to the screen.
class FullscreenShortcuts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QWindow* window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(stellacast::WindowFullscreenController* controller READ controller WRITE
                   setController NOTIFY controllerChanged)
public:
    explicit FullscreenShortcuts(QObject* parent = nullptr);

    QWindow* window() const { return m_window; }
    void setWindow(QWindow* window);
    WindowFullscreenController* controller() const { return m_controller; }
    void setController(WindowFullscreenController* controller);

    // True when the key press was handled here and must not reach the screen.
    bool handleKeyPress(const QKeyEvent& event);

signals:
    void windowChanged();
    void controllerChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> m_window;
    QPointer<WindowFullscreenController> m_controller;
};

}  // namespace stellacast
