#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace stellacast {

// The search field of a browse screen: the typed text becomes the query 300 ms after the last
// keystroke (each keystroke starts the wait again), or at once when the owner asks.
class SearchDebounce : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 300;

    explicit SearchDebounce(QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    const QString& query() const { return m_query; }
    bool pending() const { return m_timer.isActive(); }

    // A new text (re)starts the wait; false when the text is the one already typed.
    bool setText(const QString& text);
    // Ends the wait; true when the query took a new text.
    bool apply();
    // Ends the wait without applying (the screen was closed).
    void cancel() { m_timer.stop(); }

signals:
    // The wait is over: the owner applies the text if its screen is still shown.
    void due();

private:
    QString m_text;
    QString m_query;
    QTimer m_timer;
};

}  // namespace stellacast
