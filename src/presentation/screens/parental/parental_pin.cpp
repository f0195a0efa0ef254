#include "presentation/screens/parental/parental_pin.h"

#include "data/services/parental_control_service.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/browse/parental_gate.h"
#include "presentation/services/sheets.h"
#include "presentation/widgets/pin_dialog_controller.h"

namespace stellacast {

namespace {

QCoro::Task<bool> keepAnyPin(QString) {
    co_return true;
}

QCoro::Task<bool> storeFirstPin(ParentalControlService& service, QString pin) {
    co_await service.setPin(pin);
    co_return true;
}

// The 4-digit dialog shared by the gate and the new-PIN prompt.
PinDialogController::Spec parentalSpec(QString title, QString subtitle, bool setup) {
    PinDialogController::Spec spec;
    spec.title = std::move(title);
    spec.message = std::move(subtitle);
    spec.confirmField = setup;
    spec.maxLength = 4;
    spec.submitLabel = setup ? QStringLiteral("Create") : QStringLiteral("OK");
    spec.stackedButtons = true;
    spec.check = PinDialogController::Check::exactlyFour;
    spec.clearOnReject = true;
    return spec;
}

}  // namespace

QCoro::Task<bool> requireParentalPin(AppContainer& container, std::optional<QString> categoryKey) {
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
    if (!container) co_return false;
    PinDialogController::Spec spec =
        stored ? parentalSpec(QStringLiteral("Restricted content"),
                              QStringLiteral("Enter your PIN to continue"), false)
               : parentalSpec(QStringLiteral("Set up a Parental PIN"),
                              QStringLiteral("Create a 4-digit PIN to protect +18 content. You "
                                             "can change or remove it later in Settings."),
                              true);
    if (stored)
        spec.submit = [&service](QString pin) { return service.verifyPin(std::move(pin)); };
    else
        spec.submit = [&service](QString pin) { return storeFirstPin(service, std::move(pin)); };
    auto asking = PinDialogController::ask(container->sheets(), std::move(spec));
    const std::optional<QString> pin = co_await std::move(asking);
    co_return pin.has_value();
}

QCoro::Task<std::optional<QString>> promptNewPin(QPointer<AppContainer> container) {
    if (!container) co_return std::nullopt;
    PinDialogController::Spec spec = parentalSpec(QStringLiteral("Set a new PIN"),
                                                  QStringLiteral("Choose a new 4-digit PIN"), true);
    spec.submit = keepAnyPin;
    auto asking = PinDialogController::ask(container->sheets(), std::move(spec));
    co_return co_await std::move(asking);
}

}  // namespace stellacast
