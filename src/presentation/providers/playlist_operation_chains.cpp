/*
 * Hands out turns by ticket: enter takes the next ticket and waits on advanced until m_serving
 * reaches it, and leave moves m_serving on and wakes every waiter to check again.
 */
#include "presentation/providers/playlist_operation_chains.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

namespace stellacast {

QCoro::Task<SerialQueue::Turn> SerialQueue::enter() {
    const quint64 ticket = m_nextTicket++;
    while (ticket != m_serving) co_await qCoro(this, &SerialQueue::advanced);
    co_return Turn(this);
}

void SerialQueue::leave() {
    ++m_serving;
    emit advanced();
}

SerialQueue& PlaylistOperationChains::cloud(const QString& playlistId) {
    std::shared_ptr<SerialQueue>& queue = m_cloud[playlistId];
    if (!queue) queue = std::make_shared<SerialQueue>();
    return *queue;
}

}  // namespace stellacast
