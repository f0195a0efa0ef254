/*
 * Runs a PIN dialog. ask() makes a controller, opens it as a sheet and waits for the sheet's
 * result, while the view edits the fields through setPin and setConfirmPin and calls submit or
 * cancel. submitNow checks the fields, runs the form's submit function while busy, and turns an
 * exception or a false answer into error text. Only an accepted PIN closes the sheet with that
 * PIN. m_busy and m_closed stop a busy or closed dialog from acting again.
 */
#include "presentation/widgets/pin_dialog_controller.h"

#include <QRegularExpression>

#include "core/utils/error.h"
#include "data/services/cloud/playlist_api_service.h"
#include "presentation/services/route.h"
#include "presentation/services/sheets.h"

namespace stellacast {

PinDialogController::PinDialogController(Form form, QPointer<Sheets> sheets, QObject* parent)
    : QObject(parent), m_form(std::move(form)), m_sheets(std::move(sheets)) {}

QCoro::Task<std::optional<QString>> PinDialogController::ask(QPointer<Sheets> sheets, Form form) {
    // Without sheets no dialog opens, and the caller sees the same nothing as after a cancel.
    if (!sheets) co_return std::nullopt;
    // The view may still read the controller while the sheet goes, hence deleteLater.
    auto* controller = new PinDialogController(std::move(form), sheets);
    const Route route = Route::pinDialog(controller);
    auto opened = sheets->open(route);
    const QVariant result = co_await std::move(opened);
    // The sheet has answered, whether by submit, cancel or dismissal, so any later submit or
    // cancel call is ignored.
    controller->m_closed = true;
    controller->deleteLater();
    // Cancel closes with an invalid QVariant, as a dismissed sheet does, so both give nothing.
    if (!result.isValid()) co_return std::nullopt;
    co_return result.toString();
}

QString PinDialogController::digitsOnly(const QString& text) const {
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < m_form.maxLength)
            digits.append(c);
    return digits;
}

void PinDialogController::setPin(const QString& text) {
    const QString digits = digitsOnly(text);
    if (digits == m_pin) {
        if (digits != text) emit changed();  // the field drops what was refused
        return;
    }
    m_pin = digits;
    emit changed();
}

void PinDialogController::setConfirmPin(const QString& text) {
    const QString digits = digitsOnly(text);
    if (digits == m_confirmPin) {
        if (digits != text) emit changed();
        return;
    }
    m_confirmPin = digits;
    emit changed();
}

std::optional<QString> PinDialogController::checkFields() const {
    const QString first = m_pin.trimmed();
    switch (m_form.check) {
        case Check::none:
            break;
        case Check::exactlyFour: {
            bool number = false;
            first.toInt(&number);
            if (first.size() != 4 || !number) return QStringLiteral("Enter a 4-digit PIN");
            break;
        }
        case Check::fourToEight: {
            static const QRegularExpression pattern(QStringLiteral("^\\d{4,8}$"));
            if (!pattern.match(first).hasMatch())
                return QStringLiteral("PIN must be 4 to 8 digits");
            break;
        }
    }
    // The confirmation must match even with Check::none, and both sides are compared trimmed.
    if (m_form.confirmField && m_confirmPin.trimmed() != first)
        return QStringLiteral("PINs do not match");
    return std::nullopt;
}

void PinDialogController::enterInFirstField() {
    if (!m_form.confirmField) submit();
}

void PinDialogController::submit() {
    // The task is not awaited here; the coroutine goes on by itself and reports through changed().
    submitNow();
}

void PinDialogController::cancel() {
    // Cancel is refused while the submit function runs, so its answer still decides how the dialog
    // ends.
    if (m_busy || m_closed) return;
    m_closed = true;
    if (m_sheets) m_sheets->close();
}

void PinDialogController::fail(const QString& message) {
    m_busy = false;
    m_error = message;
    emit changed();
    emit refocus();
}

QCoro::Task<void> PinDialogController::submitNow() {
    if (m_busy || m_closed) co_return;
    if (const auto problem = checkFields()) {
        m_error = *problem;
        emit changed();
        co_return;
    }
    const QString pin = m_pin.trimmed();
    m_busy = true;
    m_error.clear();
    emit changed();
    // The controller can be deleted while the submit function is awaited, which self detects
    // afterwards.
    QPointer<PinDialogController> self(this);
    bool accepted = false;
    QString failure;
    try {
        auto running = m_form.submit(pin);
        accepted = co_await std::move(running);
    } catch (const PlaylistPinException& e) {
        failure = e.message();
    } catch (const Error& e) {
        // A failure that is not about the playlist PIN shows the form's own text when one is set.
        failure = m_form.otherFailureText.isEmpty() ? e.message() : m_form.otherFailureText;
    } catch (...) {
        failure = m_form.otherFailureText.isEmpty() ? QStringLiteral("Something went wrong.")
                                                    : m_form.otherFailureText;
    }
    if (!self || m_closed) co_return;  // the dialog went while the PIN was checked
    if (!failure.isEmpty()) {
        fail(failure);
        co_return;
    }
    if (!accepted) {
        // The field is emptied before fail() emits changed, so the view shows it empty together
        // with the error.
        if (m_form.clearOnReject) m_pin.clear();
        fail(QStringLiteral("Incorrect PIN"));
        co_return;
    }
    // Marked closed first, so nothing can act on the dialog while the sheet closes with the PIN.
    m_closed = true;
    if (m_sheets) m_sheets->close(pin);
}

}  // namespace stellacast
