/*
 * Wraps the ParentalGate service and builds the 4-digit PIN dialogs. askParentalPin chooses
 * between a form that checks the PIN and a form that sets up a first PIN, depending on whether a
 * PIN is stored. promptNewPin asks for a PIN twice but neither checks nor stores it. Each form's
 * submit callback decides whether the dialog accepts the entry.
 */
#include "presentation/screens/parental/parental_pin.h"

#include "data/services/parental_control_service.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/browse/parental_gate.h"
#include "presentation/services/sheets.h"
#include "presentation/widgets/pin_dialog_controller.h"

namespace stellacast {

namespace {

// Accepts any entry that passed the form's four-digit check; the caller stores the value.
QCoro::Task<bool> keepAnyPin(QString) {
    co_return true;
}

// Storing on submit means a setup dialog that closes with a value has already saved the PIN.
QCoro::Task<bool> storeFirstPin(ParentalControlService& service, QString pin) {
    co_await service.setPin(pin);
    co_return true;
}

// The 4-digit dialog shared by the gate and the new-PIN prompt.
PinDialogController::Form parentalForm(QString title, QString subtitle, bool setup) {
    PinDialogController::Form form;
    form.title = std::move(title);
    form.message = std::move(subtitle);
    form.confirmField = setup;
    // maxLength and the exactlyFour check together allow only four characters; confirmField asks
    // twice in setup forms.
    form.maxLength = 4;
    form.submitLabel = setup ? QStringLiteral("Create") : QStringLiteral("OK");
    form.stackedButtons = true;
    form.check = PinDialogController::Check::exactlyFour;
    form.clearOnReject = true;
    return form;
}

}  // namespace

QCoro::Task<bool> requireParentalPin(AppContainer& container, std::optional<QString> categoryKey) {
    // Hands the optional category key to the gate, which decides whether to grant at once or show
    // the dialog.
    auto require = container.service<ParentalGate>().require(std::move(categoryKey));
    co_return co_await std::move(require);
}

void leavingCategory(AppContainer& container, const QString& key) {
    container.service<ParentalGate>().leavingCategory(key);
}

QCoro::Task<bool> askParentalPin(QPointer<AppContainer> container) {
    if (!container) co_return false;
    ParentalControlService& service = container->service<ParentalControlService>();
    const bool stored = co_await service.hasPin();
    // The container may have been destroyed while hasPin() was awaited.
    if (!container) co_return false;
    PinDialogController::Form form =
        stored ? parentalForm(QStringLiteral("Restricted content"),
                              QStringLiteral("Enter your PIN to continue"), false)
               : parentalForm(QStringLiteral("Set up a Parental PIN"),
                              QStringLiteral("Create a 4-digit PIN to protect +18 content. You "
                                             "can change or remove it later in Settings."),
                              true);
    if (stored)
        form.submit = [&service](QString pin) { return service.verifyPin(std::move(pin)); };
    else
        form.submit = [&service](QString pin) { return storeFirstPin(service, std::move(pin)); };
    auto asking = PinDialogController::ask(container->sheets(), std::move(form));
    const std::optional<QString> pin = co_await std::move(asking);
    // Any returned PIN means access was granted; cancelling gives false.
    co_return pin.has_value();
}

QCoro::Task<std::optional<QString>> promptNewPin(QPointer<AppContainer> container) {
    if (!container) co_return std::nullopt;
    PinDialogController::Form form = parentalForm(QStringLiteral("Set a new PIN"),
                                                  QStringLiteral("Choose a new 4-digit PIN"), true);
    form.submit = keepAnyPin;
    auto asking = PinDialogController::ask(container->sheets(), std::move(form));
    co_return co_await std::move(asking);
}

}  // namespace stellacast
