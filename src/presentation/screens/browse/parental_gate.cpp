/*
 * Asks the installed asker for access and remembers a granted key, so repeated requests for it
 * skip the dialog.
 */
#include "presentation/screens/browse/parental_gate.h"

namespace stellacast {

QCoro::Task<bool> ParentalGate::require(std::optional<QString> categoryKey) {
    if (categoryKey && m_unlocked == categoryKey) co_return true;
    if (!m_asker) co_return false;
    auto ask = m_asker();
    const bool granted = co_await std::move(ask);
    // A keyless request always asks and never unlocks anything.
    if (granted && categoryKey) m_unlocked = categoryKey;
    co_return granted;
}

void ParentalGate::leavingCategory(const QString& key) {
    if (m_unlocked && *m_unlocked != key) m_unlocked.reset();
}

}  // namespace stellacast
