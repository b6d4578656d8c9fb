#pragma once

#include "packages/injection/provider_base.h"
#include "packages/injection/provider_element.h"

#include <memory>
#include <utility>

namespace sorvantik {

// Replaces how one provider is built in one container: by a fixed value (handed over from
// another container, for example) or by another build function. Made by the providers'
// overrideWithValue / overrideWith.
class Override
{
public:
    // `replacement` holds the provider's build type or its value type, as `kind` says.
    Override(const ProviderBase& provider, Replacement kind, std::shared_ptr<const void> replacement)
        : m_provider(&provider)
        , m_kind(kind)
        , m_replacement(std::move(replacement))
    {
    }

    // A replacement behind an untyped pointer. Deleted through a plain function pointer, so the
    // shared pointer's control block is one type for every replacement type.
    template<typename R>
    static std::shared_ptr<const void> hold(R replacement)
    {
        void (*const destroy)(const void*) = [](const void* held) { delete static_cast<const R*>(held); };
        return std::shared_ptr<const void>(new R(std::move(replacement)), destroy);
    }

    const ProviderBase& provider() const noexcept { return *m_provider; }
    std::unique_ptr<ProviderElement> createElement() const
    {
        return m_provider->createOverridingElement(m_kind, m_replacement.get());
    }

private:
    const ProviderBase* m_provider;
    Replacement m_kind;
    std::shared_ptr<const void> m_replacement;
};

}  // namespace sorvantik
