#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <optional>
#include <type_traits>

#include "core/utils/error.h"

namespace stellacast::test {

namespace detail {

// Runs the task to its end and keeps its failure instead of letting it escape: QCoro::waitFor
// never returns when the awaited task throws (its nested event loop is only quit on success).
template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::optional<T>* value, std::exception_ptr* error) {
    try {
        value->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
}

inline QCoro::Task<void> settleVoid(QCoro::Task<void> task, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

}  // namespace detail

// Blocks (running the event loop) until the task ends; returns its value or rethrows its
// failure. Use this instead of QCoro::waitFor for any task that may throw.
template <typename T>
T awaitTask(QCoro::Task<T>&& task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::settleVoid(std::move(task), &error));
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> value;
        QCoro::waitFor(detail::settle(std::move(task), &value, &error));
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
}

// For a task kept in a named variable.
template <typename T>
T awaitTask(QCoro::Task<T>& task) {
    return awaitTask(std::move(task));
}

// Runs a task to its end and gives the message of the failure it ended with, if any.
template <typename T>
std::optional<QString> failureOf(QCoro::Task<T>&& task) {
    try {
        awaitTask(std::move(task));
    } catch (const Error& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

}  // namespace stellacast::test
