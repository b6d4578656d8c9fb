#pragma once

#include "packages/core/async_value.h"
#include "packages/core/stream.h"
#include "packages/injection/async_element.h"
#include "packages/injection/container.h"

#include <functional>
#include <memory>
#include <utility>

namespace sorvantik {

// A provider of the latest event of a stream, as an AsyncValue. The build's stream is listened
// to until the build ends; a rebuild keeps the previous value while it waits for the next event.
template<typename T>
class StreamProvider final : public ProviderBase
{
public:
    using Value = AsyncValue<T>;
    using Build = std::function<Stream<T>(Ref&)>;

    StreamProvider(QString name, Build build, Lifetime lifetime = Lifetime::keepAlive)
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
    using FamilyBuild = std::function<Stream<T>(Ref&, const Arg&)>;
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
                Stream<T> stream = m_build(ref);
                const BuildToken token = ref.token();
                auto subscription = std::make_shared<Subscription>(stream.listen(
                    [this, token](const T& value) {
                        if (token.isCurrent()) {
                            this->deliverData(value);
                        }
                    },
                    [this, token](std::exception_ptr error) {
                        if (token.isCurrent()) {
                            this->deliverError(std::move(error));
                        }
                    }));
                ref.onDispose([subscription] { subscription->cancel(); });
                this->finishAsyncBuild();
            } catch (...) {
                this->failAsyncBuild(std::current_exception());
            }
        }

    private:
        Build m_build;
    };

    Build m_build;
};

}  // namespace sorvantik
