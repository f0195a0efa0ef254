/*
 * Declares the notice service. show() and showDecorated() implement Notices, while showText() and
 * dismiss() can be called from QML. All four properties notify through changed(), and the spinner
 * and button flags both come from the one current decoration.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQueue>
#include <QTimer>

#include "presentation/services/notices.h"

namespace stellacast {

// The notice line at the bottom of the window. A notice stays for its duration; a new one
// either replaces it at once or waits until it has gone.
class AppNotices : public Notices {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool showing READ isShowing NOTIFY changed)
    Q_PROPERTY(bool spinner READ hasSpinner NOTIFY changed)
    Q_PROPERTY(bool okButton READ hasOkButton NOTIFY changed)
public:
    explicit AppNotices(QObject* parent = nullptr);

    void show(const QString& text, std::chrono::milliseconds duration = kDefaultDuration,
              bool clearPrevious = true) override;
    void showDecorated(const QString& text, std::chrono::milliseconds duration,
                       Decoration decoration) override;
    bool dismissSticky() override;
    // Shows a text for the default duration, replacing the current notice and clearing the queue.
    Q_INVOKABLE void showText(const QString& text) { show(text); }
    Q_INVOKABLE void dismiss();

    QString text() const { return m_text; }
    bool isShowing() const { return m_showing; }
    bool hasSpinner() const { return m_decoration == Decoration::spinner; }
    bool hasOkButton() const { return m_decoration == Decoration::okButton; }

signals:
    void changed();

private:
    // A notice queued by show() with clearPrevious false; it carries no decoration.
    struct Waiting {
        QString text;
        std::chrono::milliseconds duration;
    };
    void display(const QString& text, std::chrono::milliseconds duration,
                 Decoration decoration = Decoration::none);

    QString m_text;
    // Stays true while queued notices follow one another; it becomes false only when the queue is
    // empty and the last notice has gone.
    bool m_showing = false;
    // Not reset when a notice hides, so hasSpinner or hasOkButton can still be true while showing
    // is false.
    Decoration m_decoration = Decoration::none;
    // Single-shot, and stopped for OK-button notices, which wait for dismiss().
    QTimer m_timer;
    QQueue<Waiting> m_waiting;
};

}  // namespace stellacast
