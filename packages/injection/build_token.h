#pragma once

#include <memory>

namespace sorvantik {

// Tells whether one build of a provider is still the current one: it goes stale when the
// provider is rebuilt, invalidated or disposed. Work that a build started and that finishes
// later checks it before it touches what the build made.
class BuildToken
{
public:
    BuildToken() = default;
    explicit BuildToken(std::weak_ptr<const void> build)
        : m_build(std::move(build))
    {
    }
    bool isCurrent() const noexcept { return !m_build.expired(); }

private:
    std::weak_ptr<const void> m_build;
};

}  // namespace sorvantik
