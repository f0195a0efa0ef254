#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariant>
#include <memory>

namespace stellacast {

// An answer that a coroutine awaits and the screen gives later (a closed screen's result, a
// dialog's choice). Held by shared pointer so it outlives whichever side lets go first.
class PendingAnswer : public QObject {
    Q_OBJECT
public:
    void give(const QVariant& value) {
        if (m_given) return;
        m_given = true;
        m_value = value;
        emit answered(value);
    }
    bool isGiven() const { return m_given; }

    static QCoro::Task<QVariant> wait(std::shared_ptr<PendingAnswer> pending) {
        if (pending->m_given) co_return pending->m_value;
        co_return co_await qCoro(pending.get(), &PendingAnswer::answered);
    }

signals:
    void answered(const QVariant& value);

private:
    bool m_given = false;
    QVariant m_value;
};

}  // namespace stellacast
