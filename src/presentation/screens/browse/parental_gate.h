#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace stellacast {

// The one gate every browsing screen passes before it shows, opens or plays something from an
// adult-looking category. It remembers the category unlocked last, so the user is not asked
// again while staying in it; selecting any other category locks it again.
class ParentalGate {
public:
    // Shows the PIN dialog and answers whether access was granted.
    using Asker = std::function<QCoro::Task<bool>()>;

    // Until a PIN dialog is installed, access is refused.
    void setAsker(Asker asker) { m_asker = std::move(asker); }

    // True when access is granted; a granted key becomes the unlocked category.
    QCoro::Task<bool> require(std::optional<QString> categoryKey);
    // Forgets the unlocked category unless it is the one being entered.
    void leavingCategory(const QString& key);
    std::optional<QString> unlockedCategory() const { return m_unlocked; }

private:
    Asker m_asker;
    std::optional<QString> m_unlocked;
};

}  // namespace stellacast
