#pragma once

#include "packages/injection/container.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <type_traits>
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
        static_assert(std::is_copy_constructible_v<T>, "each element of the override gets a copy");
        return Override(*this, Replacement::value, Override::hold(std::move(value)));
    }

    Override overrideWith(Build build) const
    {
        return Override(*this, Replacement::build, Override::hold(std::move(build)));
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
    std::unique_ptr<ProviderElement> createOverridingElement(Replacement kind, const void* replacement) const override
    {
        if (kind == Replacement::build) {
            return std::make_unique<FunctionElement<T>>(*static_cast<const Build*>(replacement));
        }
        if constexpr (std::is_copy_constructible_v<T>) {
            return std::make_unique<FunctionElement<T>>(
                [value = *static_cast<const T*>(replacement)](Ref&) { return value; });
        } else {
            std::abort();  // overrideWithValue does not compile for such a T
        }
    }

    Build m_build;
};

}  // namespace sorvantik
