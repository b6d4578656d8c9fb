#pragma once

#include "packages/core/app_error.h"
#include "packages/core/async/stream.h"
#include "packages/injection/override.h"
#include "packages/injection/ref.h"
#include "packages/injection/typed_element.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace sorvantik {

template<typename N>
class NotifierProvider;

// Holds the state of providers. Each container builds a provider at most once (until it is
// invalidated or a watched provider changes), on first use; two containers never share state
// except through an override that hands a value over.
//
// Changes are delivered in one go: a public call (read, listen, invalidate, a notifier's new
// state, a stream event) first marks everything that watched the change as dirty, then rebuilds
// the dirty providers that have listeners (the others rebuild when next read), then calls the
// listeners, then disposes auto-dispose providers that nobody watches or listens to any more.
// Everything runs on the thread that owns the container.
class Container
{
public:
    explicit Container(std::vector<Override> overrides = {});
    ~Container();
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // The provider's value; builds it when needed. A failed build throws its ProviderException.
    template<typename P>
    typename P::Value read(const P& provider)
    {
        Batch batch(*this);
        return typedElement(provider, nullptr).get();
    }

    // Calls onChange with every new value (and onError with every failed rebuild) until the
    // returned subscription ends. The provider is built at once; a failure of that first build
    // goes to onError when fireImmediately is set, and is otherwise left for the next read.
    template<typename P>
    [[nodiscard]] Subscription listen(const P& provider, ProviderListener<typename P::Value> onChange,
                                      ProviderErrorListener onError = {}, bool fireImmediately = false)
    {
        using V = typename P::Value;
        Batch batch(*this);
        auto& element = typedElement(provider, nullptr);
        if (fireImmediately) {
            try {
                queueCall([onChange, value = V(element.get())] {
                    if (onChange) {
                        onChange(nullptr, value);
                    }
                });
            } catch (...) {
                queueFailureCall(onError, std::current_exception());
            }
        }
        auto close = element.addListener(std::move(onChange), std::move(onError));
        return Subscription(std::move(close));
    }

    // The notifier object of a notifier provider (defined in notifier_provider.h).
    template<typename N>
    std::shared_ptr<N> notifier(const NotifierProvider<N>& provider);

    // Ends the provider's current build (its dispose actions run) and that of everything that
    // watched it; listened ones rebuild at once, the others on their next read.
    void invalidate(const ProviderBase& provider);

    // Whether the provider has been built in this container and not disposed since.
    bool exists(const ProviderBase& provider) const;

    // Disposes every built provider in the reverse order of their builds; afterwards every
    // read fails. Runs once; the destructor calls it.
    void dispose();
    bool isDisposed() const noexcept { return m_disposed; }

private:
    friend class ProviderElement;
    friend class Ref;

    // Delivers the collected changes when the outermost public call ends.
    class Batch
    {
    public:
        explicit Batch(Container& container);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Container& m_container;
    };

    template<typename P>
    TypedElement<typename P::Value>& typedElement(const P& provider, ProviderElement* watcher)
    {
        return static_cast<TypedElement<typename P::Value>&>(element(provider, watcher));
    }

    // Finds or creates the element and builds it when dirty; a watcher starts depending on it.
    ProviderElement& element(const ProviderBase& provider, ProviderElement* watcher);
    ProviderElement* find(const ProviderBase& provider) const;
    void ensureBuilt(ProviderElement& element);
    void commitDependencies(ProviderElement& element);
    // Marks the elements and, transitively, their watchers dirty, ending their builds.
    void markDirty(std::vector<ProviderElement*> roots);
    void endBuild(ProviderElement& element);
    void changedOutsideBuild(ProviderElement& element);
    void queueCall(std::function<void()> call);
    // Out of the template: the same call whatever the provider's type.
    void queueFailureCall(ProviderErrorListener onError, std::exception_ptr error);
    // An auto-dispose element that nothing watches or listens to any more.
    static bool isUnused(const ProviderElement& element);
    void considerDisposal(ProviderElement& element);
    void disposeElement(ProviderElement& element);
    void flush();

    std::vector<Override> m_overrides;
    std::unordered_map<const ProviderBase*, const Override*> m_overrideByProvider;
    std::unordered_map<const ProviderBase*, std::unique_ptr<ProviderElement>> m_elements;

    std::deque<const ProviderBase*> m_rebuilds;
    std::deque<std::function<void()>> m_calls;
    std::vector<const ProviderBase*> m_disposalCandidates;

    std::uint64_t m_buildCounter = 0;
    int m_batchDepth = 0;
    bool m_flushing = false;
    bool m_disposed = false;
};

// Ref's members need the container; they are defined here so that ref.h stays small.

template<typename P>
typename P::Value Ref::watch(const P& provider)
{
    if (!m_element->m_building) {
        throw StateError(QStringLiteral("watch ist nur während des Aufbaus eines Providers erlaubt (") + provider.name()
                         + u')');
    }
    return m_element->m_container->typedElement(provider, m_element).get();
}

template<typename P>
typename P::Value Ref::read(const P& provider)
{
    Container::Batch batch(*m_element->m_container);
    return m_element->m_container->typedElement(provider, nullptr).get();
}

}  // namespace sorvantik
