#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace stellacast {

// Window-level fullscreen switch of the desktop application; one instance for the whole run.
// The flag follows the controller's own calls: the window is asked only once, at start-up.
class WindowFullscreenController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool fullscreen READ isFullscreen NOTIFY fullscreenChanged)
public:
    using QObject::QObject;

    // Reads whether the window is fullscreen now. Without a window (before the first window
    // exists) the program starts windowed.
    void init(QWindow* window = nullptr);
    // The window the controller acts on from now on; its current state is left as it is.
    void attachWindow(QWindow* window);

    bool isFullscreen() const { return m_fullscreen; }

    // Stores the flag, asks the window manager and waits for the window, then notifies.
    // An equal flag does nothing.
    QCoro::Task<void> setFullscreen(bool fullscreen);
    QCoro::Task<void> toggle();

signals:
    void fullscreenChanged(bool fullscreen);

private:
    bool m_fullscreen = false;
    QPointer<QWindow> m_window;
    // What to return to when leaving fullscreen.
    QWindow::Visibility m_windowedVisibility = QWindow::Windowed;
};

}  // namespace stellacast
