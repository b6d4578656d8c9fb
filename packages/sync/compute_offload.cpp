/*
 * Runs work on a pool thread and carries its exception back to the awaiting coroutine through a
 * shared slot, which is written before the future finishes and read only after it.
 */
#include "packages/sync/compute_offload.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>

namespace sorvantik {

QCoro::Task<void> ComputeOffload::run(std::function<void()> work)
{
    const auto failure = std::make_shared<std::exception_ptr>();
    const QFuture<void> running = QtConcurrent::run([work = std::move(work), failure]() mutable {
        try {
            work();
        } catch (...) {
            *failure = std::current_exception();
        }
        // Destroys the captures before the awaiting coroutine can go on.
        work = nullptr;
    });
    co_await running;
    if (*failure) {
        std::rethrow_exception(*failure);
    }
}

}  // namespace sorvantik
