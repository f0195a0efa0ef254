/*
 * Backs the parental control sheet: it reads whether a PIN is stored, and runs the set-or-change
 * and remove flows through the parental gate dialog. readPinState refreshes m_hasPin and clears
 * m_reading when a container is set and after each action. m_acting blocks a second action while
 * one is waiting for a dialog or the service. After every await, QPointer checks stop the code
 * from touching a sheet or container that was destroyed in the meantime.
 */
#include "presentation/screens/parental/parental_control_sheet_controller.h"

#include <QDebug>

#include "core/utils/error.h"
#include "data/services/parental_control_service.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/parental/parental_pin.h"
#include "presentation/services/notices.h"

namespace stellacast {

ParentalControlSheetController::ParentalControlSheetController(QObject* parent) : QObject(parent) {}

void ParentalControlSheetController::setContainer(AppContainer* container) {
    if (m_container == container) return;
    m_container = container;
    emit changed();
    // m_reading starts true, and this first read clears it, which is what allows the actions.
    if (m_container) readPinState();
}

QString ParentalControlSheetController::statusText() const {
    return m_hasPin ? QStringLiteral(
                          "A PIN currently protects any category detected as +18 / "
                          "adult content.")
                    : QStringLiteral(
                          "No PIN set yet — +18 categories are not locked. Set one "
                          "to protect them.");
}

QString ParentalControlSheetController::mainLabel() const {
    return m_hasPin ? QStringLiteral("Change PIN") : QStringLiteral("Set PIN");
}

QCoro::Task<void> ParentalControlSheetController::readPinState() {
    QPointer<ParentalControlSheetController> self(this);
    if (!m_container) co_return;
    bool stored = false;
    try {
        stored = co_await m_container->service<ParentalControlService>().hasPin();
    } catch (const Error& e) {
        qWarning().noquote() << "Parental PIN could not be read:" << e.message();
    }
    if (!self) co_return;
    m_hasPin = stored;
    m_reading = false;
    emit changed();
}

void ParentalControlSheetController::mainAction() {
    // Starts the coroutine and drops its task; the results arrive through changed().
    changeOrSetPin();
}

void ParentalControlSheetController::removePin() {
    removePinNow();
}

QCoro::Task<void> ParentalControlSheetController::changeOrSetPin() {
    // Nothing runs until the first read has finished, or while another action is running.
    if (!m_container || m_reading || m_acting) co_return;
    m_acting = true;
    QPointer<ParentalControlSheetController> self(this);
    QPointer<AppContainer> container = m_container;
    // Captured before the dialog because it decides what a grant means: with a PIN, the current
    // one was verified and a new one must be asked for; without one, the setup dialog has already
    // stored the first PIN.
    const bool hadPin = m_hasPin;
    try {
        // With a PIN: the current one; without: the setup dialog, which stores the new one.
        auto asking = requireParentalPin(*container, std::nullopt);
        const bool granted = co_await std::move(asking);
        if (!self || !container) co_return;
        if (granted && hadPin) {
            auto prompting = promptNewPin(container);
            const std::optional<QString> newPin = co_await std::move(prompting);
            if (!self || !container) co_return;
            // A cancelled prompt gives nullopt, so nothing is stored and no notice is shown.
            if (newPin) {
                co_await container->service<ParentalControlService>().setPin(*newPin);
                if (!self || !container) co_return;
                container->notices()->show(QStringLiteral("PIN updated"));
            }
        } else if (granted) {
            container->notices()->show(QStringLiteral("PIN created"));
        }
    } catch (const Error& e) {
        // Service errors become a notice; m_acting is still reset below unless the sheet is gone.
        if (self && container) container->notices()->show(e.message());
    }
    if (!self) co_return;
    m_acting = false;
    // Reads the stored state again so hasPin, statusText and mainLabel match what the service now
    // holds.
    co_await readPinState();
}

QCoro::Task<void> ParentalControlSheetController::removePinNow() {
    // Removing needs a known PIN, so this also waits for the first read.
    if (!m_container || m_reading || m_acting || !m_hasPin) co_return;
    m_acting = true;
    QPointer<ParentalControlSheetController> self(this);
    QPointer<AppContainer> container = m_container;
    try {
        auto asking = requireParentalPin(*container, std::nullopt);
        const bool granted = co_await std::move(asking);
        if (!self || !container) co_return;
        if (granted) {
            co_await container->service<ParentalControlService>().removePin();
            if (!self || !container) co_return;
            // Read before the notice so that the sheet already shows the unlocked state when the
            // message appears.
            co_await readPinState();
            if (!self || !container) co_return;
            container->notices()->show(
                QStringLiteral("Parental PIN removed — +18 content is now unlocked"));
        }
    } catch (const Error& e) {
        if (self && container) container->notices()->show(e.message());
    }
    if (!self) co_return;
    m_acting = false;
    co_await readPinState();
}

}  // namespace stellacast
