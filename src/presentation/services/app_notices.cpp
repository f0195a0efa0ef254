/*
 * Shows one notice at a time. A single-shot timer calls dismiss() when a notice's duration ends,
 * and dismiss() either shows the next queued notice or hides the line.
 */
#include "presentation/services/app_notices.h"

namespace stellacast {

AppNotices::AppNotices(QObject* parent) : Notices(parent) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AppNotices::dismiss);
}

void AppNotices::show(const QString& text, std::chrono::milliseconds duration, bool clearPrevious) {
    if (clearPrevious) {
        // Replacing a notice also drops everything queued behind it.
        m_waiting.clear();
        display(text, duration);
    } else if (m_showing) {
        // Queued notices keep only their text and duration, so they later show without decoration.
        m_waiting.enqueue({text, duration});
    } else {
        display(text, duration);
    }
}

void AppNotices::showDecorated(const QString& text, std::chrono::milliseconds duration,
                               Decoration decoration) {
    m_waiting.clear();
    display(text, duration, decoration);
}

bool AppNotices::dismissSticky() {
    // Only a notice with an OK button counts as sticky; any other notice stays and false is
    // returned.
    if (!m_showing || m_decoration != Decoration::okButton) return false;
    dismiss();
    return true;
}

void AppNotices::display(const QString& text, std::chrono::milliseconds duration,
                         Decoration decoration) {
    m_text = text;
    m_showing = true;
    m_decoration = decoration;
    // A notice with a button waits for it.
    if (decoration == Decoration::okButton)
        m_timer.stop();
    else
        m_timer.start(duration);
    emit changed();
}

void AppNotices::dismiss() {
    m_timer.stop();
    // A queued notice takes over without hiding first, so showing stays true.
    if (!m_waiting.isEmpty()) {
        const Waiting next = m_waiting.dequeue();
        display(next.text, next.duration);
        return;
    }
    // Avoids a second changed() when nothing is shown.
    if (!m_showing) return;
    m_showing = false;
    emit changed();
}

}  // namespace stellacast
