#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sorvantik {

// Streams of values over time (watched queries, state changes).
//
// - A `Stream<T>` is a cheap, copyable handle. `listen(onData, onError, onDone)` returns a
//   `Subscription`; the listener gets events until the subscription is cancelled or destroyed
//   (RAII), or until the stream ends (`onDone`, after which nothing more arrives).
// - A `StreamController<T>` is the source of a hot, multi-listener stream: `add`, `addError` and
//   `close` reach every current listener, in the order they subscribed. A listener added during
//   an event first hears the next event; one cancelled during an event is not called any more.
//   With `ReplayLast`, a new listener first gets the latest value (if any), at once.
// - `Stream<T>::create(producer)` makes a cold stream: the producer runs once per listener with
//   a `StreamSink<T>` for that listener alone and returns its clean-up, run on cancel.
// - Everything runs on the thread that owns the stream (the Qt main thread); nothing is locked.
//   Sources may be destroyed while listeners exist: the listeners then simply hear nothing more.

class Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {
    }
    Subscription(Subscription&& other) noexcept
        : m_cancel(std::exchange(other.m_cancel, nullptr))
    {
    }
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    // Stops the events; safe to call more than once.
    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, nullptr)) {
            cancel();
        }
    }
    bool isActive() const noexcept { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

namespace detail {

template<typename T>
struct StreamListener
{
    std::function<void(const T&)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
    bool active = true;

    void data(const T& value) const
    {
        if (active && onData) {
            onData(value);
        }
    }
    void error(std::exception_ptr error) const
    {
        if (active && onError) {
            onError(std::move(error));
        }
    }
    // The end is delivered once; the listener is inactive afterwards.
    void done()
    {
        if (!active) {
            return;
        }
        active = false;
        if (onDone) {
            onDone();
        }
    }
};

template<typename T>
using ListenerPtr = std::shared_ptr<StreamListener<T>>;

template<typename T>
class StreamOrigin
{
public:
    virtual ~StreamOrigin() = default;
    virtual Subscription subscribe(ListenerPtr<T> listener) = 0;
};

}  // namespace detail

// The events of one listener of a cold stream. Calls after the listener left do nothing.
template<typename T>
class StreamSink
{
public:
    explicit StreamSink(std::weak_ptr<detail::StreamListener<T>> listener)
        : m_listener(std::move(listener))
    {
    }
    void add(const T& value) const
    {
        if (auto listener = m_listener.lock()) {
            listener->data(value);
        }
    }
    void addError(std::exception_ptr error) const
    {
        if (auto listener = m_listener.lock()) {
            listener->error(std::move(error));
        }
    }
    void close() const
    {
        if (auto listener = m_listener.lock()) {
            listener->done();
        }
    }
    bool isListening() const
    {
        auto listener = m_listener.lock();
        return listener && listener->active;
    }

private:
    std::weak_ptr<detail::StreamListener<T>> m_listener;
};

template<typename T>
class Stream
{
public:
    using DataHandler = std::function<void(const T&)>;
    using ErrorHandler = std::function<void(std::exception_ptr)>;
    using DoneHandler = std::function<void()>;
    using Producer = std::function<std::function<void()>(StreamSink<T>)>;

    // A stream that never emits and never ends.
    Stream() = default;
    explicit Stream(std::shared_ptr<detail::StreamOrigin<T>> origin)
        : m_origin(std::move(origin))
    {
    }

    static Stream create(Producer producer);

    [[nodiscard]] Subscription listen(DataHandler onData, ErrorHandler onError = {}, DoneHandler onDone = {}) const
    {
        auto listener = std::make_shared<detail::StreamListener<T>>();
        listener->onData = std::move(onData);
        listener->onError = std::move(onError);
        listener->onDone = std::move(onDone);
        if (!m_origin) {
            return Subscription([listener] { listener->active = false; });
        }
        return m_origin->subscribe(std::move(listener));
    }

    // Every value passed through f; errors and the end pass unchanged.
    template<typename F, typename U = std::invoke_result_t<F, const T&>>
    Stream<U> map(F f) const
    {
        Stream source = *this;
        return Stream<U>::create([source, f](StreamSink<U> sink) -> std::function<void()> {
            auto subscription = std::make_shared<Subscription>(source.listen(
                [sink, f](const T& value) { sink.add(f(value)); },
                [sink](std::exception_ptr error) { sink.addError(std::move(error)); }, [sink] { sink.close(); }));
            return [subscription] { subscription->cancel(); };
        });
    }

private:
    std::shared_ptr<detail::StreamOrigin<T>> m_origin;
};

namespace detail {

template<typename T>
class ColdOrigin final : public StreamOrigin<T>
{
public:
    explicit ColdOrigin(typename Stream<T>::Producer producer)
        : m_producer(std::move(producer))
    {
    }
    Subscription subscribe(ListenerPtr<T> listener) override
    {
        std::function<void()> cleanup = m_producer(StreamSink<T>(listener));
        return Subscription([listener, cleanup = std::move(cleanup)] {
            listener->active = false;
            if (cleanup) {
                cleanup();
            }
        });
    }

private:
    typename Stream<T>::Producer m_producer;
};

template<typename T>
class HotOrigin final : public StreamOrigin<T>, public std::enable_shared_from_this<HotOrigin<T>>
{
public:
    explicit HotOrigin(bool replayLast)
        : m_replayLast(replayLast)
    {
    }

    Subscription subscribe(ListenerPtr<T> listener) override
    {
        if (m_closed) {
            listener->done();
            return Subscription([listener] { listener->active = false; });
        }
        m_listeners.push_back(listener);
        std::weak_ptr<HotOrigin> self = this->shared_from_this();
        Subscription subscription([self, listener] {
            listener->active = false;
            if (auto origin = self.lock()) {
                origin->remove(listener);
            }
        });
        if (m_replayLast && m_last) {
            T last = *m_last;
            listener->data(last);
        }
        return subscription;
    }

    void add(const T& value)
    {
        if (m_closed) {
            return;
        }
        if (m_replayLast) {
            m_last = value;
        }
        for (const auto& listener : snapshot()) {
            listener->data(value);
        }
    }
    void addError(std::exception_ptr error)
    {
        if (m_closed) {
            return;
        }
        for (const auto& listener : snapshot()) {
            listener->error(error);
        }
    }
    void close()
    {
        if (m_closed) {
            return;
        }
        m_closed = true;
        auto listeners = std::exchange(m_listeners, {});
        for (const auto& listener : listeners) {
            listener->done();
        }
    }

    bool isClosed() const noexcept { return m_closed; }
    int listenerCount() const noexcept { return static_cast<int>(m_listeners.size()); }
    const std::optional<T>& last() const noexcept { return m_last; }

private:
    // Listeners may subscribe or cancel while an event is delivered; the copy keeps the
    // iteration valid and the shared pointers keep each listener alive until it was asked.
    std::vector<ListenerPtr<T>> snapshot() const { return m_listeners; }

    void remove(const ListenerPtr<T>& listener)
    {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
    }

    bool m_replayLast;
    bool m_closed = false;
    std::optional<T> m_last;
    std::vector<ListenerPtr<T>> m_listeners;
};

}  // namespace detail

template<typename T>
Stream<T> Stream<T>::create(Producer producer)
{
    return Stream(std::make_shared<detail::ColdOrigin<T>>(std::move(producer)));
}

// The source of a hot stream with any number of listeners.
template<typename T>
class StreamController
{
public:
    enum Replay { NoReplay, ReplayLast };

    explicit StreamController(Replay replay = NoReplay)
        : m_origin(std::make_shared<detail::HotOrigin<T>>(replay == ReplayLast))
    {
    }
    StreamController(const StreamController&) = delete;
    StreamController& operator=(const StreamController&) = delete;

    Stream<T> stream() const { return Stream<T>(m_origin); }

    void add(const T& value) const
    {
        auto keep = m_origin;  // a listener may destroy the controller
        keep->add(value);
    }
    void addError(std::exception_ptr error) const
    {
        auto keep = m_origin;
        keep->addError(std::move(error));
    }
    void close() const
    {
        auto keep = m_origin;
        keep->close();
    }

    bool isClosed() const noexcept { return m_origin->isClosed(); }
    bool hasListener() const noexcept { return m_origin->listenerCount() > 0; }
    int listenerCount() const noexcept { return m_origin->listenerCount(); }
    // The latest value (only kept with ReplayLast).
    const std::optional<T>& last() const noexcept { return m_origin->last(); }

private:
    std::shared_ptr<detail::HotOrigin<T>> m_origin;
};

}  // namespace sorvantik
