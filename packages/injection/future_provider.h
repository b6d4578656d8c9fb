#pragma once

#include "packages/core/async_value.h"
#include "packages/injection/async_element.h"
#include "packages/injection/container.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <utility>

namespace sorvantik {

// A provider of the result of an asynchronous build (a task), as an AsyncValue: loading until
// the task ends, then data or error. A rebuild keeps the previous value while the new task runs;
// the result of a build that is no longer current is dropped.
template<typename T>
class FutureProvider final : public ProviderBase
{
public:
    using Value = AsyncValue<T>;
    using Build = std::function<QCoro::Task<T>(Ref&)>;

    FutureProvider(QString name, Build build, Lifetime lifetime = Lifetime::keepAlive)
        : ProviderBase(std::move(name), lifetime)
        , m_build(std::move(build))
    {
    }

    std::unique_ptr<ProviderElement> createElement() const override
    {
        return std::make_unique<Element>(m_build);
    }

    Override overrideWithValue(Value value) const
    {
        return Override(*this, [value = std::move(value)] {
            return std::unique_ptr<ProviderElement>(
                std::make_unique<FunctionElement<Value>>([value](Ref&) { return value; }));
        });
    }

    Override overrideWith(Build build) const
    {
        return Override(*this, [build = std::move(build)] {
            return std::unique_ptr<ProviderElement>(std::make_unique<Element>(build));
        });
    }

    template<typename Arg>
    using FamilyBuild = std::function<QCoro::Task<T>(Ref&, const Arg&)>;
    template<typename Arg>
    static Build bindArgument(FamilyBuild<Arg> build, Arg argument)
    {
        return [build = std::move(build), argument = std::move(argument)](Ref& ref) {
            return build(ref, argument);
        };
    }

private:
    class Element final : public AsyncElement<T>
    {
    public:
        explicit Element(Build build)
            : m_build(std::move(build))
        {
        }

    protected:
        void build(Ref& ref) override
        {
            this->beginAsyncBuild();
            try {
                QCoro::Task<T> task = m_build(ref);
                // Not awaited here: the task runs on, and its end arrives through deliver*.
                await(std::move(task), ref.token());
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

        Build m_build;
    };

    Build m_build;
};

}  // namespace sorvantik
