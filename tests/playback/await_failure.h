#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <optional>

namespace stellacast::test {

namespace detail {
inline QCoro::Task<std::optional<QString>> catchFailure(QCoro::Task<void> task) {
    try {
        co_await task;
    } catch (const std::exception& failure) {
        co_return QString::fromUtf8(failure.what());
    }
    co_return std::nullopt;
}
}  // namespace detail

// Runs a task to its end and hands back its failure text, if any. (QCoro::waitFor never returns
// when the task throws, so a task expected to fail is awaited through this.)
inline std::optional<QString> failureOf(QCoro::Task<void> task) {
    return QCoro::waitFor(detail::catchFailure(std::move(task)));
}

}  // namespace stellacast::test
