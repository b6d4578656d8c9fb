#pragma once

#include "packages/injection/provider_base.h"
#include "packages/injection/provider_element.h"

#include <functional>
#include <memory>

namespace sorvantik {

// Replaces how one provider is built in one container: by a fixed value (handed over from
// another container, for example) or by another build function. Made by the providers'
// overrideWithValue / overrideWith.
class Override
{
public:
    using ElementFactory = std::function<std::unique_ptr<ProviderElement>()>;

    Override(const ProviderBase& provider, ElementFactory factory)
        : m_provider(&provider)
        , m_factory(std::move(factory))
    {
    }

    const ProviderBase& provider() const noexcept { return *m_provider; }
    std::unique_ptr<ProviderElement> createElement() const { return m_factory(); }

private:
    const ProviderBase* m_provider;
    ElementFactory m_factory;
};

}  // namespace sorvantik
