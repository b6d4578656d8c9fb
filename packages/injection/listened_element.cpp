/*
 * Keeps an element's listeners and its last failure, and turns changes and failures into calls
 * that the container runs later. Each listener is an Entry shared by the element's list, the
 * closer and the queued calls; its element pointer tells all of them whether it still listens.
 */
#include "packages/injection/listened_element.h"

#include "packages/injection/uncaught_error.h"

#include <utility>

namespace sorvantik {

namespace {

// One failing listener must not keep the others from hearing the change.
template<typename F>
void guarded(F&& call)
{
    try {
        call();
    } catch (...) {
        handleUncaughtError(std::current_exception());
    }
}

}  // namespace

std::function<void()> ListenedElement::addUntypedListener(UntypedListener onChange, ProviderErrorListener onError)
{
    auto entry = std::make_shared<Entry>(Entry{std::move(onChange), std::move(onError), this});
    m_entries.push_back(entry);
    return [entry] {
        // Cleared first, so a second run of the closer does nothing. detach() clears it too, which
        // lets a closer outlive the element.
        if (auto* element = entry->element) {
            entry->element = nullptr;
            element->removeEntry(entry);
        }
    };
}

void ListenedElement::rethrowFailure() const
{
    if (m_error) {
        std::rethrow_exception(m_error);
    }
}

void ListenedElement::failed(std::exception_ptr error)
{
    m_error = error;
    // A first failure is only stored; Container::listen reports it if asked to.
    if (!m_hasBuilt) {
        m_hasBuilt = true;
        return;
    }
    // The list is copied, so listeners may come and go during the calls. The check before each
    // call skips one that an earlier listener has just closed.
    queueNotification([entries = m_entries, error] {
        for (const auto& entry : entries) {
            if (entry->element && entry->onError) {
                guarded([&] { entry->onError(error); });
            }
        }
    });
}

void ListenedElement::changed(std::shared_ptr<const void> values, const void* previous, const void* next)
{
    queueNotification([entries = m_entries, values = std::move(values), previous, next] {
        for (const auto& entry : entries) {
            if (entry->element && entry->onChange) {
                guarded([&] { entry->onChange(previous, next); });
            }
        }
    });
}

void ListenedElement::detach()
{
    for (const auto& entry : m_entries) {
        entry->element = nullptr;
    }
    m_entries.clear();
}

void ListenedElement::removeEntry(const std::shared_ptr<Entry>& entry)
{
    std::erase(m_entries, entry);
    // Must stay last, as it may free this element.
    listenerLeft();
}

}  // namespace sorvantik
