#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

namespace stellacast {

class AppContainer;

// The parental PIN as the user meets it. Browsing screens call leavingCategory when a category
// is selected and requireParentalPin before they show, open or play anything adult-looking.

// True when access is granted: at once for the unlocked category, otherwise after the PIN
// dialog (the setup dialog when no PIN is stored). A granted key becomes the unlocked category;
// without a key the dialog is always shown and the unlocked category stays as it is.
QCoro::Task<bool> requireParentalPin(AppContainer& container, std::optional<QString> categoryKey);
// Forgets the unlocked category unless it is the one being entered.
void leavingCategory(AppContainer& container, const QString& key);
// Asks for a new 4-digit PIN twice; nothing when cancelled. Stores nothing.
QCoro::Task<std::optional<QString>> promptNewPin(QPointer<AppContainer> container);

// The dialog behind the parental gate: the PIN check, or the setup of a first PIN.
QCoro::Task<bool> askParentalPin(QPointer<AppContainer> container);

}  // namespace stellacast
