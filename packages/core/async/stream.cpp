/*
 * Delivers stream events to listeners and ends their subscriptions. A new listener's handlers are
 * packed into one shared StreamListener and passed to the origin, which runs a producer for it or
 * adds it to a list. The listener's active flag connects both sides: cancelling or ending clears
 * it, and each delivery checks it first.
 */
#include "packages/core/async/stream.h"

#include <algorithm>

namespace sorvantik {
namespace detail {

void StreamListener::data(const void* value) const
{
    if (active && onData) {
        onData(value);
    }
}

void StreamListener::error(std::exception_ptr error) const
{
    if (active && onError) {
        onError(std::move(error));
    }
}

void StreamListener::done()
{
    if (!active) {
        return;
    }
    // Cleared before onDone runs, so a handler that closes the stream again or adds to it reaches
    // nothing here.
    active = false;
    if (onDone) {
        onDone();
    }
}

Subscription inactiveSubscription(ListenerPtr listener)
{
    return Subscription([listener = std::move(listener)] { listener->active = false; });
}

Subscription ColdOrigin::subscribe(ListenerPtr listener)
{
    // The producer gets only a weak pointer; the subscription's closure holds the listener, so the
    // sink goes quiet once the subscription is gone.
    std::function<void()> cleanup = m_producer(listener);
    return Subscription([listener, cleanup = std::move(cleanup)] {
        listener->active = false;
        if (cleanup) {
            cleanup();
        }
    });
}

Subscription HotOrigin::subscribe(ListenerPtr listener)
{
    if (m_closed) {
        listener->done();
        return inactiveSubscription(std::move(listener));
    }
    m_listeners.push_back(listener);
    // Weak, so a subscription does not keep the origin alive; cancelling after the origin is gone
    // just clears the flag.
    std::weak_ptr<HotOrigin> self = shared_from_this();
    Subscription subscription([self, listener] {
        listener->active = false;
        if (auto origin = self.lock()) {
            origin->remove(listener);
        }
    });
    // Runs once the listener is registered, so a value its handler adds during the replay reaches
    // it too.
    replayTo(*listener);
    return subscription;
}

void HotOrigin::deliver(const void* value)
{
    // Listeners may subscribe or cancel while an event is delivered; the copy keeps the
    // iteration valid and the shared pointers keep each listener alive until it was asked.
    const std::vector<ListenerPtr> listeners = m_listeners;
    for (const auto& listener : listeners) {
        listener->data(value);
    }
}

void HotOrigin::addError(std::exception_ptr error)
{
    if (m_closed) {
        return;
    }
    const std::vector<ListenerPtr> listeners = m_listeners;
    for (const auto& listener : listeners) {
        listener->error(error);
    }
}

void HotOrigin::close()
{
    if (m_closed) {
        return;
    }
    // Closed and emptied before the loop, so a listener that subscribes from an onDone is ended at
    // once instead of being stored.
    m_closed = true;
    auto listeners = std::exchange(m_listeners, {});
    for (const auto& listener : listeners) {
        listener->done();
    }
}

void HotOrigin::remove(const ListenerPtr& listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

}  // namespace detail

Subscription StreamHandle::listenUntyped(std::function<void(const void*)> onData,
                                         std::function<void(std::exception_ptr)> onError,
                                         std::function<void()> onDone) const
{
    auto listener = std::make_shared<detail::StreamListener>();
    listener->onData = std::move(onData);
    listener->onError = std::move(onError);
    listener->onDone = std::move(onDone);
    if (!m_origin) {
        return detail::inactiveSubscription(std::move(listener));
    }
    return m_origin->subscribe(std::move(listener));
}

}  // namespace sorvantik
