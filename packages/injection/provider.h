#pragma once

#include "packages/injection/container.h"

#include <functional>
#include <memory>
#include <utility>

namespace sorvantik {

// A provider of a plain value (often a shared service object), made by its build function.
template<typename T>
class Provider final : public ProviderBase
{
public:
    using Value = T;
    using Build = std::function<T(Ref&)>;

    Provider(QString name, Build build, Lifetime lifetime = Lifetime::keepAlive)
        : ProviderBase(std::move(name), lifetime)
        , m_build(std::move(build))
    {
    }

    std::unique_ptr<ProviderElement> createElement() const override
    {
        return std::make_unique<FunctionElement<T>>(m_build);
    }

    // In the container that gets this override, the provider yields this very value; nothing
    // of it is disposed with that container.
    Override overrideWithValue(T value) const
    {
        return overrideWith([value = std::move(value)](Ref&) { return value; });
    }

    Override overrideWith(Build build) const
    {
        return Override(*this, [build = std::move(build)] {
            return std::unique_ptr<ProviderElement>(std::make_unique<FunctionElement<T>>(build));
        });
    }

    // How a family member's build is made from the family's build and the member's argument.
    template<typename Arg>
    static Build bindArgument(std::function<T(Ref&, const Arg&)> build, Arg argument)
    {
        return [build = std::move(build), argument = std::move(argument)](Ref& ref) { return build(ref, argument); };
    }
    template<typename Arg>
    using FamilyBuild = std::function<T(Ref&, const Arg&)>;

private:
    Build m_build;
};

}  // namespace sorvantik
