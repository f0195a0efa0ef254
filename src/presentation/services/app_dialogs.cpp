/*
 * Queues confirmations and hands each asker a PendingAnswer to await. Only the front of the queue
 * is on screen, and ids increase from 1, so 0 means no question is shown.
 */
#include "presentation/services/app_dialogs.h"

#include "presentation/services/pending_answer.h"

namespace stellacast {

AppDialogs::AppDialogs(QObject* parent) : Dialogs(parent) {}

AppDialogs::~AppDialogs() {
    // A dialog that can no longer be shown counts as dismissed.
    for (const Asked& asked : std::as_const(m_queue)) asked.answer->give(false);
}

QCoro::Task<bool> AppDialogs::confirm(Confirmation confirmation) {
    auto pending = std::make_shared<PendingAnswer>();
    m_queue.append({++m_lastId, std::move(confirmation), pending});
    // Only a question that lands in an empty queue changes what is shown; later ones wait without
    // a signal.
    if (m_queue.size() == 1) emit changed();
    const QVariant answer = co_await PendingAnswer::wait(pending);
    co_return answer.toBool();
}

void AppDialogs::answer(int questionId, bool confirmed) {
    // A stale or repeated id is ignored, for example closed() arriving after a button has already
    // answered.
    if (m_queue.isEmpty() || m_queue.first().id != questionId) return;
    // The question is removed and changed() is emitted before the answer is given, so the next
    // question is already at the front by then.
    const Asked done = m_queue.takeFirst();
    emit changed();
    done.answer->give(confirmed);
}

void AppDialogs::closed(int questionId) {
    // Dismissing a confirmation answers no.
    answer(questionId, false);
}

QString AppDialogs::confirmLabel() const {
    return isOpen() ? m_queue.first().question.confirmLabel : QString();
}

QString AppDialogs::cancelLabel() const {
    return isOpen() ? m_queue.first().question.cancelLabel : QString();
}

}  // namespace stellacast
