#pragma once

#include "packages/injection/listened_element.h"
#include "packages/injection/provider_exception.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace sorvantik {

// Called with the value before the change (null when there was none) and the new value.
template<typename V>
using ProviderListener = std::function<void(const V* previous, const V& next)>;

// An element whose value has the type V: the value of the last build (its failure and the
// listeners are the untyped base's).
template<typename V>
class TypedElement : public ListenedElement
{
public:
    // The value; a failed build throws its ProviderException.
    const V& get() const
    {
        rethrowFailure();
        return *m_value;
    }

    // The listener stays until the returned closer runs (or the element leaves).
    std::function<void()> addListener(ProviderListener<V> onChange, ProviderErrorListener onError)
    {
        UntypedListener untyped;
        if (onChange) {
            untyped = [onChange = std::move(onChange)](const void* previous, const void* next) {
                onChange(static_cast<const V*>(previous), *static_cast<const V*>(next));
            };
        }
        return addUntypedListener(std::move(untyped), std::move(onError));
    }

protected:
    const std::optional<V>& current() const noexcept { return m_value; }

    // The result of a build. Listeners hear it when it differs from what they heard before.
    void storeBuilt(V value) { store(std::move(value)); }

    // The failure of a build, already wrapped (ProviderException::wrapCurrent).
    void storeFailure(std::exception_ptr error)
    {
        m_value.reset();
        failed(std::move(error));
    }

    // A new value between builds: watchers rebuild, listeners hear it. Nothing once disposed.
    void storeChanged(V value)
    {
        if (!isMounted()) {
            return;
        }
        if (store(std::move(value))) {
            changedOutsideBuild();
        }
    }

private:
    // Returns whether the value changed.
    bool store(V value)
    {
        const bool first = !hasBuilt();
        if constexpr (std::equality_comparable<V>) {
            if (!first && !hasFailed() && m_value && *m_value == value) {
                return false;
            }
        }
        std::optional<V> previous = std::exchange(m_value, std::move(value));
        succeeded();
        if (!first && ListenedElement::hasListeners()) {
            auto values = std::make_shared<std::pair<std::optional<V>, V>>(std::move(previous), *m_value);
            changed(values, values->first ? &*values->first : nullptr, &values->second);
        }
        return true;
    }

    std::optional<V> m_value;
};

// A provider whose build function returns its value directly.
template<typename V>
class FunctionElement final : public TypedElement<V>
{
public:
    explicit FunctionElement(std::function<V(Ref&)> build)
        : m_build(std::move(build))
    {
    }

protected:
    void build(Ref& ref) override
    {
        try {
            this->storeBuilt(m_build(ref));
        } catch (...) {
            this->storeFailure(ProviderException::wrapCurrent(this->provider().name()));
        }
    }

private:
    std::function<V(Ref&)> m_build;
};

}  // namespace sorvantik
