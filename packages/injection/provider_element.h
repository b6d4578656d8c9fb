#pragma once

#include "packages/injection/provider_base.h"
#include "packages/injection/ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sorvantik {

// The state of one provider in one container: its value or failure (in the typed subclass),
// what its last build watched, who watches it, and the dispose actions of its current build.
class ProviderElement
{
public:
    virtual ~ProviderElement() = default;
    ProviderElement(const ProviderElement&) = delete;
    ProviderElement& operator=(const ProviderElement&) = delete;

    const ProviderBase& provider() const noexcept { return *m_provider; }

protected:
    ProviderElement() = default;

    // Runs the build through ref and stores its value or failure; never throws.
    virtual void build(Ref& ref) = 0;
    // Whether someone listens through the container (not counting watching providers).
    virtual bool hasListeners() const = 0;
    // The element leaves its container for good: listeners and owned objects let go of it.
    virtual void detach() = 0;

    Container& container() const noexcept { return *m_container; }
    bool isMounted() const noexcept { return m_container != nullptr && !m_disposed; }
    bool isBuilding() const noexcept { return m_building; }
    Ref& elementRef() noexcept { return m_ref; }
    // A new value arrived outside a build (a notifier's state, a stream's event): everything
    // that watches this provider must rebuild.
    void changedOutsideBuild();
    // A listener of the container closed; an auto-dispose provider may have to go.
    void listenerLeft();
    // Hands a listener call to the container, which makes it once the current change is done.
    void queueNotification(std::function<void()> notification);

private:
    friend class Container;
    friend class Ref;

    Container* m_container = nullptr;
    const ProviderBase* m_provider = nullptr;
    Ref m_ref{*this};

    std::vector<ProviderElement*> m_dependencies;      // watched by the last build
    std::vector<ProviderElement*> m_nextDependencies;  // watched by the running build
    std::vector<ProviderElement*> m_dependents;        // builds that watch this one
    std::vector<std::function<void()>> m_disposeActions;
    std::shared_ptr<const void> m_buildLife;

    bool m_dirty = true;
    bool m_building = false;
    bool m_disposed = false;
    std::uint64_t m_buildOrder = 0;
};

}  // namespace sorvantik
