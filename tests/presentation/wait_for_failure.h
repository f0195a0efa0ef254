#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "core/utils/error.h"

namespace stellacast::test {

// Runs a task to its end and gives the message of the Error it failed with, if any.
// QCoro::waitFor never returns for a task that throws, so failing tasks are awaited here.
template <typename T>
std::optional<QString> waitForFailure(QCoro::Task<T> task) {
    auto capture = [](QCoro::Task<T> inner) -> QCoro::Task<std::optional<QString>> {
        try {
            co_await std::move(inner);
        } catch (const Error& e) {
            co_return e.message();
        }
        co_return std::nullopt;
    };
    return QCoro::waitFor(capture(std::move(task)));
}

}  // namespace stellacast::test
