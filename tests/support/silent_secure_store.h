#pragma once

#include <QCoro/QCoroSignal>
#include <QTimer>

#include "data/services/secure_store.h"

namespace stellacast::test {

// A keyring that never answers, like one waiting on a first-use prompt nobody sees.
class SilentSecureStore : public SecureStore {
public:
    int calls = 0;

    QCoro::Task<std::optional<QString>> read(const QString&) override {
        ++calls;
        co_await qCoro(&m_never, &QTimer::timeout);
        co_return std::nullopt;
    }
    QCoro::Task<void> write(const QString&, const QString&) override {
        ++calls;
        co_await qCoro(&m_never, &QTimer::timeout);
    }
    QCoro::Task<void> remove(const QString&) override {
        ++calls;
        co_await qCoro(&m_never, &QTimer::timeout);
    }

private:
    QTimer m_never;  // never started
};

}  // namespace stellacast::test
