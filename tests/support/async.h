#pragma once

#include <QCoroTask>
#include <exception>
#include <optional>
#include <type_traits>

namespace tessaly::test {

// Drives a task to its end on the calling thread's event loop and gives its result,
// rethrowing what it threw (QCoro::waitFor alone would hang on an exception).
template <typename T> T run(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto wrapper = [](QCoro::Task<void> t, std::exception_ptr* err) -> QCoro::Task<void> {
            try {
                co_await std::move(t);
            } catch (...) {
                *err = std::current_exception();
            }
        };
        QCoro::waitFor(wrapper(std::move(task), &error));
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        auto wrapper = [](QCoro::Task<T> t, std::optional<T>* out,
                          std::exception_ptr* err) -> QCoro::Task<void> {
            try {
                out->emplace(co_await std::move(t));
            } catch (...) {
                *err = std::current_exception();
            }
        };
        QCoro::waitFor(wrapper(std::move(task), &result, &error));
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    }
}

// The sentence of the exception that running the task throws, or "" when it throws none.
template <typename E, typename T> std::string error_of(QCoro::Task<T> task) {
    try {
        run(std::move(task));
    } catch (const E& e) {
        return e.what();
    }
    return {};
}

} // namespace tessaly::test
