/*
 * Wraps a ChannelPageModel so that show() resets it only for a key differing from the last. It
 * mirrors the model's failed signal into an error string that each reset clears first.
 */
#include "presentation/screens/browse/keyed_pages.h"

namespace stellacast {

KeyedPages::KeyedPages(ChannelPageModel* model, QObject* parent) : QObject(parent), m_model(model) {
    connect(m_model, &ChannelPageModel::failed, this, &KeyedPages::setError);
}

bool KeyedPages::show(const QString& key, ChannelPageModel::PageReader reader) {
    if (key == m_key) return false;
    m_key = key;
    setError({});
    m_model->reset(std::move(reader));
    return true;
}

void KeyedPages::setError(const QString& message) {
    if (message == m_error) return;
    m_error = message;
    emit errorChanged();
}

}  // namespace stellacast
