/*
 * Describes a value that arrives later: a build function yields a source, and the element type
 * chosen by the template listens to it. The provider holds only the build; createElement makes the
 * object that carries the state. Overrides swap in either another build or a finished value.
 */
#pragma once

#include "packages/core/async/async_value.h"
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
        // The held object loses its static type, so the tag must match it: value goes with a
        // Value, build with a Build. createOverridingElement casts back by this tag alone.
        return Override(*this, Replacement::value, Override::hold(std::move(value)));
    }

    Override overrideWith(Build build) const
    {
        return Override(*this, Replacement::build, Override::hold(std::move(build)));
    }

    template<typename Arg>
    using FamilyBuild = std::function<Source(Ref&, const Arg&)>;
    template<typename Arg>
    static Build bindArgument(FamilyBuild<Arg> build, Arg argument)
    {
        // The closure owns both the family's build and the argument, so it can run again on a
        // rebuild after the caller's copies are gone.
        return [build = std::move(build), argument = std::move(argument)](Ref& ref) { return build(ref, argument); };
    }

private:
    std::unique_ptr<ProviderElement> createOverridingElement(Replacement kind, const void* replacement) const override
    {
        if (kind == Replacement::build) {
            return std::make_unique<Element>(*static_cast<const Build*>(replacement));
        }
        // A fixed value needs no source, so a plain function element returns it on every build.
        // The lambda keeps its own copy and does not refer to the override's storage.
        return std::make_unique<FunctionElement<Value>>(
            [value = *static_cast<const Value*>(replacement)](Ref&) { return value; });
    }

    Build m_build;
};

}  // namespace sorvantik
