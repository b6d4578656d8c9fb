#pragma once

#include "packages/injection/async_element.h"
#include "packages/injection/async_provider.h"

#include <QCoroTask>

#include <functional>
#include <utility>

namespace sorvantik {

// Runs the build's task; its end arrives as data or error unless the build is over by then.
template<typename T>
class FutureElement final : public AsyncElement<T>
{
public:
    explicit FutureElement(std::function<QCoro::Task<T>(Ref&)> build)
        : m_build(std::move(build))
    {
    }

protected:
    void build(Ref& ref) override
    {
        this->beginAsyncBuild();
        try {
            // Not awaited here: the task runs on, and its end arrives through deliver*.
            await(m_build(ref), ref.token());
            this->finishAsyncBuild();
        } catch (...) {
            this->failAsyncBuild(std::current_exception());
        }
    }

private:
    QCoro::Task<void> await(QCoro::Task<T> task, BuildToken token)
    {
        try {
            T value = co_await std::move(task);
            if (token.isCurrent()) {
                this->deliverData(value);
            }
        } catch (...) {
            if (token.isCurrent()) {
                this->deliverError(std::current_exception());
            }
        }
    }

    std::function<QCoro::Task<T>(Ref&)> m_build;
};

// A provider of the result of an asynchronous build, as an AsyncValue: loading until the task
// ends, then data or error. A rebuild keeps the previous value while the new task runs.
template<typename T>
using FutureProvider = AsyncProvider<T, QCoro::Task<T>, FutureElement<T>>;

}  // namespace sorvantik
