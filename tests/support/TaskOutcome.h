#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace pellor::test {

// A task whose result the test does not need, held where other operations' tasks are.
template <typename T>
QCoro::Task<> ignoringResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// The end of a coroutine as a value: its result or the exception it threw.
// QCoro::waitFor never returns when the awaited task throws, so tests that
// expect a failure wait through `awaitOutcome` instead.
template <typename T>
struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    std::optional<Value> value;
    std::exception_ptr failure;

    bool succeeded() const { return value.has_value(); }

    // The failure as E, or nothing when the task succeeded or threw something else.
    template <typename E>
    std::optional<E> error() const
    {
        if (!failure)
            return std::nullopt;
        try {
            std::rethrow_exception(failure);
        } catch (const E& error) {
            return error;
        } catch (...) {
            return std::nullopt;
        }
    }
};

template <typename T>
QCoro::Task<Outcome<T>> captureOutcome(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.value.emplace();
        } else {
            outcome.value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

// Runs the event loop until `task` ends, then gives its result or failure.
template <typename T>
Outcome<T> awaitOutcome(QCoro::Task<T> task)
{
    return QCoro::waitFor(captureOutcome(std::move(task)));
}

} // namespace pellor::test
