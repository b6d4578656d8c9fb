#pragma once

#include "packages/injection/provider_element.h"

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace sorvantik {

using ProviderErrorListener = std::function<void(std::exception_ptr error)>;

// What an element keeps whatever its value's type: the failure of the last build and the
// container's listeners, who are handed the values as untyped pointers (the typed element casts
// them back). Out of the template, so that each provider's type adds only what needs the type.
class ListenedElement : public ProviderElement
{
protected:
    using UntypedListener = std::function<void(const void* previous, const void* next)>;

    // The listener stays until the returned closer runs (or the element leaves).
    std::function<void()> addUntypedListener(UntypedListener onChange, ProviderErrorListener onError);

    bool hasBuilt() const noexcept { return m_hasBuilt; }
    bool hasFailed() const noexcept { return m_error != nullptr; }
    void rethrowFailure() const;

    // A build or change succeeded: the failure is forgotten.
    void succeeded() noexcept
    {
        m_hasBuilt = true;
        m_error = nullptr;
    }
    // The failure of a build, already wrapped; listeners hear it unless it was the first build.
    void failed(std::exception_ptr error);
    // Listeners hear the change from previous (null when there was none) to next; values keeps
    // both alive until they have.
    void changed(std::shared_ptr<const void> values, const void* previous, const void* next);

    bool hasListeners() const override { return !m_entries.empty(); }
    void detach() override;

private:
    struct Entry
    {
        UntypedListener onChange;
        ProviderErrorListener onError;
        ListenedElement* element;
    };

    void removeEntry(const std::shared_ptr<Entry>& entry);

    std::exception_ptr m_error;
    bool m_hasBuilt = false;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

}  // namespace sorvantik
