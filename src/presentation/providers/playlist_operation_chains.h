#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

namespace stellacast {

// A first-come, first-served turn: enter() ends once every earlier caller has left. A turn is
// left by destroying the Turn it returned, also when its operation failed.
class SerialQueue : public QObject {
    Q_OBJECT
public:
    class Turn {
    public:
        explicit Turn(SerialQueue* queue) : m_queue(queue) {}
        Turn(Turn&& other) noexcept : m_queue(std::exchange(other.m_queue, nullptr)) {}
        Turn& operator=(Turn&&) = delete;
        ~Turn() {
            if (m_queue) m_queue->leave();
        }

    private:
        SerialQueue* m_queue;
    };

    QCoro::Task<Turn> enter();
    bool isIdle() const { return m_serving == m_nextTicket; }

signals:
    void advanced();

private:
    void leave();

    quint64 m_nextTicket = 0;
    quint64 m_serving = 0;
};

// What the playlist managers of one run share, so that a manager discarded after a cloud
// synchronisation and its successor keep one order: the serial chain of loads and refreshes,
// one chain of cloud operations per playlist, and whether the automatic refresh was checked.
class PlaylistOperationChains {
public:
    SerialQueue& serial() { return m_serial; }
    SerialQueue& cloud(const QString& playlistId);
    // True for the first caller only.
    bool takeAutomaticRefreshCheck() { return !std::exchange(m_autoRefreshChecked, true); }

private:
    SerialQueue m_serial;
    QHash<QString, std::shared_ptr<SerialQueue>> m_cloud;
    bool m_autoRefreshChecked = false;
};

}  // namespace stellacast
