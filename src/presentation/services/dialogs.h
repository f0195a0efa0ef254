#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

namespace stellacast {

// Confirmation dialogs whose answer a coroutine awaits. Dismissing a dialog answers no.
// The QML root implements it; tests use a recording fake that answers.
class Dialogs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    struct Confirmation {
        QString title;
        QString message;
        QString confirmLabel;
        QString cancelLabel = QStringLiteral("Cancel");
        bool dismissible = true;
        bool destructive = false;  // the confirming button in the warning colour  // false: a click outside does not close it (the back key does)
    };
    // Build the Confirmation in a named variable and pass it with std::move (docs/coroutines.md).
    virtual QCoro::Task<bool> confirm(Confirmation confirmation) = 0;
};

}  // namespace stellacast
