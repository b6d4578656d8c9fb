#pragma once

#include "packages/injection/provider_element.h"
#include "packages/injection/provider_exception.h"
#include "packages/injection/uncaught_error.h"

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sorvantik {

// Called with the value before the change (null when there was none) and the new value.
template<typename V>
using ProviderListener = std::function<void(const V* previous, const V& next)>;
using ProviderErrorListener = std::function<void(std::exception_ptr error)>;

// An element whose value has the type V: the value or the failure of the last build, and the
// container's listeners of this provider.
template<typename V>
class TypedElement : public ProviderElement
{
public:
    // The value; a failed build throws its ProviderException.
    const V& get() const
    {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        return *m_value;
    }

    // The listener stays until the returned closer runs (or the element leaves).
    std::function<void()> addListener(ProviderListener<V> onChange, ProviderErrorListener onError)
    {
        auto entry = std::make_shared<Entry>(Entry{std::move(onChange), std::move(onError), this});
        m_entries.push_back(entry);
        return [entry] {
            if (auto* element = entry->element) {
                entry->element = nullptr;
                element->removeEntry(entry);
            }
        };
    }

protected:
    const std::optional<V>& current() const noexcept { return m_value; }

    // The result of a build. Listeners hear it when it differs from what they heard before.
    void storeBuilt(V value) { store(std::move(value)); }

    // The failure of a build, already wrapped (ProviderException::wrapCurrent).
    void storeFailure(std::exception_ptr error)
    {
        m_value.reset();
        m_error = error;
        if (!m_hasBuilt) {
            m_hasBuilt = true;
            return;
        }
        queueNotification([entries = m_entries, error] {
            for (const auto& entry : entries) {
                if (entry->element && entry->onError) {
                    guarded([&] { entry->onError(error); });
                }
            }
        });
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

    bool hasListeners() const override { return !m_entries.empty(); }

    void detach() override
    {
        for (const auto& entry : m_entries) {
            entry->element = nullptr;
        }
        m_entries.clear();
    }

private:
    struct Entry
    {
        ProviderListener<V> onChange;
        ProviderErrorListener onError;
        TypedElement* element;
    };

    // One failing listener must not keep the others from hearing the change.
    template<typename F>
    static void guarded(F&& call)
    {
        try {
            call();
        } catch (...) {
            handleUncaughtError(std::current_exception());
        }
    }

    // Returns whether the value changed.
    bool store(V value)
    {
        const bool first = !m_hasBuilt;
        m_hasBuilt = true;
        if constexpr (std::equality_comparable<V>) {
            if (!first && !m_error && m_value && *m_value == value) {
                return false;
            }
        }
        std::optional<V> previous = std::exchange(m_value, std::move(value));
        m_error = nullptr;
        if (!first && !m_entries.empty()) {
            queueNotification([entries = m_entries, previous = std::move(previous), next = *m_value] {
                for (const auto& entry : entries) {
                    if (entry->element && entry->onChange) {
                        guarded([&] { entry->onChange(previous ? &*previous : nullptr, next); });
                    }
                }
            });
        }
        return true;
    }

    void removeEntry(const std::shared_ptr<Entry>& entry)
    {
        std::erase(m_entries, entry);
        this->listenerLeft();
    }

    std::optional<V> m_value;
    std::exception_ptr m_error;
    bool m_hasBuilt = false;
    std::vector<std::shared_ptr<Entry>> m_entries;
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
