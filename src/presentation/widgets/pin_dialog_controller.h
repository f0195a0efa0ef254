#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace stellacast {

class Sheets;

// One PIN dialog: its texts, its one or two obscured digit fields, the checks before it submits,
// the busy state while the submit function runs and the error under the fields. The dialog is
// a sheet (Route::pinDialog) that closes with the entered PIN when the submit function accepts
// it, and with nothing when cancelled. The parental PIN dialog and the playlist PIN dialogs are
// all made of it.
class PinDialogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the code that asks for a PIN")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(bool confirmField READ hasConfirmField CONSTANT)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
    Q_PROPERTY(QString firstHint READ firstHint CONSTANT)
    Q_PROPERTY(QString secondHint READ secondHint CONSTANT)
    Q_PROPERTY(QString submitLabel READ submitLabel CONSTANT)
    Q_PROPERTY(bool stackedButtons READ stackedButtons CONSTANT)
    Q_PROPERTY(QString bullet READ bullet CONSTANT)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY changed)
    Q_PROPERTY(QString confirmPin READ confirmPin WRITE setConfirmPin NOTIFY changed)
    Q_PROPERTY(bool busy READ isBusy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    // What the fields must hold before the submit function is called.
    enum class Check {
        none,         // anything, trimmed
        exactlyFour,  // "Enter a 4-digit PIN"
        fourToEight,  // "PIN must be 4 to 8 digits"
    };
    struct Form {
        QString title;
        QString message;
        bool confirmField = false;  // a second field that must repeat the first
        int maxLength = 4;
        QString firstHint;
        QString secondHint;
        QString submitLabel = QStringLiteral("OK");
        bool stackedButtons = false;  // main button full width with "Cancel" below it
        QString bullet = QStringLiteral("●");
        Check check = Check::none;
        bool clearOnReject = false;  // a rejected PIN empties the first field
        // Shown for a failure that is not a playlist PIN failure; empty: the failure's own text.
        QString otherFailureText;
        // Answers whether the PIN is accepted; may throw stellacast::Error.
        std::function<QCoro::Task<bool>(QString pin)> submit;
    };

    PinDialogController(Form form, QPointer<Sheets> sheets, QObject* parent = nullptr);

    // Opens the dialog as a sheet and gives the accepted PIN, or nothing when it was cancelled.
    static QCoro::Task<std::optional<QString>> ask(QPointer<Sheets> sheets, Form form);

    QString title() const { return m_form.title; }
    QString message() const { return m_form.message; }
    bool hasConfirmField() const { return m_form.confirmField; }
    int maxLength() const { return m_form.maxLength; }
    QString firstHint() const { return m_form.firstHint; }
    QString secondHint() const { return m_form.secondHint; }
    QString submitLabel() const { return m_form.submitLabel; }
    bool stackedButtons() const { return m_form.stackedButtons; }
    QString bullet() const { return m_form.bullet; }
    QString pin() const { return m_pin; }
    QString confirmPin() const { return m_confirmPin; }
    bool isBusy() const { return m_busy; }
    QString error() const { return m_error; }

    // The fields keep digits only, at most maxLength of them.
    void setPin(const QString& text);
    void setConfirmPin(const QString& text);

    // Checks the fields and, when they pass, runs the submit function; ignored while busy.
    Q_INVOKABLE void submit();
    // Enter in the first field: submits unless a confirmation field follows.
    Q_INVOKABLE void enterInFirstField();
    Q_INVOKABLE void cancel();
    QCoro::Task<void> submitNow();

signals:
    void changed();
    // The first field should take the focus again (after a rejected PIN).
    void refocus();

private:
    QString digitsOnly(const QString& text) const;
    std::optional<QString> checkFields() const;
    void fail(const QString& message);

    Form m_form;
    QPointer<Sheets> m_sheets;
    QString m_pin;
    QString m_confirmPin;
    bool m_busy = false;
    bool m_closed = false;
    QString m_error;
};

}  // namespace stellacast
