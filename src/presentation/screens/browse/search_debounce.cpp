/*
 * Keeps the typed text and the applied query apart. setText arms a single-shot timer that emits
 * due, and only apply copies the text into the query.
 */
#include "presentation/screens/browse/search_debounce.h"

namespace stellacast {

SearchDebounce::SearchDebounce(QObject* parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &SearchDebounce::due);
}

bool SearchDebounce::setText(const QString& text) {
    if (text == m_text) return false;
    m_text = text;
    m_timer.start();  // restarts a pending one
    return true;
}

bool SearchDebounce::apply() {
    m_timer.stop();
    if (m_query == m_text) return false;
    m_query = m_text;
    return true;
}

}  // namespace stellacast
