#pragma once

#include "packages/injection/build_token.h"

#include <functional>

namespace sorvantik {

class Container;
class ProviderElement;

// What a provider's build function gets: access to other providers of the same container.
// `watch` makes the build depend on a provider (a change rebuilds this one), `read` takes a
// value once, `onDispose` registers an action that runs when this build ends (rebuild,
// invalidation or disposal). The template members are defined in container.h.
class Ref
{
public:
    explicit Ref(ProviderElement& element)
        : m_element(&element)
    {
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // Only during a build: the value of p, rebuilding this provider whenever p changes.
    template<typename P>
    typename P::Value watch(const P& provider);

    // The value of p, without depending on it.
    template<typename P>
    typename P::Value read(const P& provider);

    void onDispose(std::function<void()> action);

    // Stale once this build is over (rebuild, invalidation, disposal).
    BuildToken token() const;

    Container& container() const;

private:
    ProviderElement* m_element;
};

}  // namespace sorvantik
