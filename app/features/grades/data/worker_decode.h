#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrentRun>

#include <exception>
#include <utility>

namespace sorvantik {

// Runs a decode batch on a background worker and resumes on the caller's thread. The batch (its
// key copy included) moves into the worker and ends there. QtConcurrent would hand an error over
// as QUnhandledException; it is carried across instead.
template<typename Result, typename Batch>
QCoro::Task<Result> decodeInWorker(Result (*decode)(Batch), Batch batch)
{
    // A named future: GCC 12 destroys temporaries inside a co_await expression twice.
    auto work =
        QtConcurrent::run([decode, batch = std::move(batch)]() mutable -> std::pair<Result, std::exception_ptr> {
            try {
                return {decode(std::move(batch)), nullptr};
            } catch (...) {
                return {Result(), std::current_exception()};
            }
        });
    auto [result, error] = co_await work;
    if (error) {
        std::rethrow_exception(error);
    }
    co_return std::move(result);
}

}  // namespace sorvantik
