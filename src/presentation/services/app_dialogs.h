#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <memory>

#include "presentation/services/dialogs.h"

namespace stellacast {

class PendingAnswer;

// Confirmation dialogs drawn by the QML root, one at a time in the order they were asked.
// Each question shown has an id; the buttons answer it through answer(), and a close of the
// dialog in any other way (Escape, a click outside) is reported through closed(), which
// answers no when the question had no answer yet.
class AppDialogs : public Dialogs {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(int questionId READ questionId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY changed)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY changed)
    Q_PROPERTY(bool dismissible READ isDismissible NOTIFY changed)
    Q_PROPERTY(bool destructive READ isDestructive NOTIFY changed)
public:
    explicit AppDialogs(QObject* parent = nullptr);
    ~AppDialogs() override;

    QCoro::Task<bool> confirm(Confirmation confirmation) override;
    // The question on screen gets this answer; the next waiting one, if any, opens. Answers to
    // a question that is no longer on screen are ignored.
    Q_INVOKABLE void answer(int questionId, bool confirmed);
    // The dialog showing this question closed: without an answer, that is a no.
    Q_INVOKABLE void closed(int questionId);
    int questionId() const { return isOpen() ? m_queue.first().id : 0; }

    bool isOpen() const { return !m_queue.isEmpty(); }
    QString title() const { return isOpen() ? m_queue.first().question.title : QString(); }
    QString message() const { return isOpen() ? m_queue.first().question.message : QString(); }
    QString confirmLabel() const;
    QString cancelLabel() const;
    // Whether a click outside closes the dialog on screen (the back key always does).
    bool isDestructive() const { return isOpen() && m_queue.first().question.destructive; }
    bool isDismissible() const { return !isOpen() || m_queue.first().question.dismissible; }

signals:
    void changed();

private:
    struct Asked {
        int id;
        Confirmation question;
        std::shared_ptr<PendingAnswer> answer;
    };
    QList<Asked> m_queue;
    int m_lastId = 0;
};

}  // namespace stellacast
