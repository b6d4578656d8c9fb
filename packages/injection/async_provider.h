#pragma once

#include "packages/core/async_value.h"
#include "packages/injection/container.h"

#include <functional>
#include <memory>
#include <utility>

namespace sorvantik {

// The provider shell shared by stream and future providers: the build returns a Source
// (a stream, a task) and the Element turns it into an AsyncValue<T>.
template<typename T, typename Source, typename Element>
class AsyncProvider final : public ProviderBase
{
public:
    using Value = AsyncValue<T>;
    using Build = std::function<Source(Ref&)>;

    AsyncProvider(QString name, Build build, Lifetime lifetime = Lifetime::keepAlive)
        : ProviderBase(std::move(name), lifetime)
        , m_build(std::move(build))
    {
    }

    std::unique_ptr<ProviderElement> createElement() const override { return std::make_unique<Element>(m_build); }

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
    using FamilyBuild = std::function<Source(Ref&, const Arg&)>;
    template<typename Arg>
    static Build bindArgument(FamilyBuild<Arg> build, Arg argument)
    {
        return [build = std::move(build), argument = std::move(argument)](Ref& ref) { return build(ref, argument); };
    }

private:
    Build m_build;
};

}  // namespace sorvantik
