#pragma once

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

// One listener, untyped: the stream's typed handle wraps its handlers, so what does not depend on
// the value's type is compiled once.
struct StreamListener
{
    std::function<void(const void*)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
    bool active = true;

    void data(const void* value) const;
    void error(std::exception_ptr error) const;
    // The end is delivered once; the listener is inactive afterwards.
    void done();
};

using ListenerPtr = std::shared_ptr<StreamListener>;

class StreamOrigin
{
public:
    virtual ~StreamOrigin() = default;
    virtual Subscription subscribe(ListenerPtr listener) = 0;
};

// A listener's subscription to an origin that has ended or never existed.
Subscription inactiveSubscription(ListenerPtr listener);

// Runs the producer once per listener, with that listener alone.
class ColdOrigin final : public StreamOrigin
{
public:
    using Producer = std::function<std::function<void()>(std::weak_ptr<StreamListener>)>;

    explicit ColdOrigin(Producer producer)
        : m_producer(std::move(producer))
    {
    }

    Subscription subscribe(ListenerPtr listener) override;

private:
    Producer m_producer;
};

// The listeners of a hot stream, in the order they subscribed.
class HotOrigin : public StreamOrigin, public std::enable_shared_from_this<HotOrigin>
{
public:
    Subscription subscribe(ListenerPtr listener) override;
    void deliver(const void* value);
    void addError(std::exception_ptr error);
    void close();

    bool isClosed() const noexcept { return m_closed; }
    int listenerCount() const noexcept { return static_cast<int>(m_listeners.size()); }

protected:
    // A new listener's first event (the latest value of a replaying stream).
    virtual void replayTo(const StreamListener& listener) const = 0;

private:
    void remove(const ListenerPtr& listener);

    bool m_closed = false;
    std::vector<ListenerPtr> m_listeners;
};

template<typename T>
class TypedHotOrigin final : public HotOrigin
{
public:
    explicit TypedHotOrigin(bool replayLast)
        : m_replayLast(replayLast)
    {
    }

    void add(const T& value)
    {
        if (isClosed()) {
            return;
        }
        if (m_replayLast) {
            m_last = value;
        }
        deliver(&value);
    }

    const std::optional<T>& last() const noexcept { return m_last; }

private:
    void replayTo(const StreamListener& listener) const override
    {
        if (m_replayLast && m_last) {
            const T last = *m_last;  // the listener may add to the stream
            listener.data(&last);
        }
    }

    bool m_replayLast;
    std::optional<T> m_last;
};

}  // namespace detail

// The events of one listener of a cold stream. Calls after the listener left do nothing.
template<typename T>
class StreamSink
{
public:
    explicit StreamSink(std::weak_ptr<detail::StreamListener> listener)
        : m_listener(std::move(listener))
    {
    }

    void add(const T& value) const
    {
        if (auto listener = m_listener.lock()) {
            listener->data(&value);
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
    std::weak_ptr<detail::StreamListener> m_listener;
};

// What a stream handle does whatever its value type.
class StreamHandle
{
protected:
    StreamHandle() = default;
    explicit StreamHandle(std::shared_ptr<detail::StreamOrigin> origin)
        : m_origin(std::move(origin))
    {
    }

    Subscription listenUntyped(std::function<void(const void*)> onData, std::function<void(std::exception_ptr)> onError,
                               std::function<void()> onDone) const;

private:
    std::shared_ptr<detail::StreamOrigin> m_origin;
};

template<typename T>
class Stream : private StreamHandle
{
public:
    using DataHandler = std::function<void(const T&)>;
    using ErrorHandler = std::function<void(std::exception_ptr)>;
    using DoneHandler = std::function<void()>;
    using Producer = std::function<std::function<void()>(StreamSink<T>)>;

    // A stream that never emits and never ends.
    Stream() = default;

    static Stream create(Producer producer)
    {
        return Stream(std::make_shared<detail::ColdOrigin>(
            [producer = std::move(producer)](std::weak_ptr<detail::StreamListener> listener) {
                return producer(StreamSink<T>(std::move(listener)));
            }));
    }

    [[nodiscard]] Subscription listen(DataHandler onData, ErrorHandler onError = {}, DoneHandler onDone = {}) const
    {
        std::function<void(const void*)> untyped;
        if (onData) {
            untyped = [onData = std::move(onData)](const void* value) { onData(*static_cast<const T*>(value)); };
        }
        return listenUntyped(std::move(untyped), std::move(onError), std::move(onDone));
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
    template<typename>
    friend class StreamController;

    // The origin's events are of type T: made by this stream's creation or its controller.
    explicit Stream(std::shared_ptr<detail::StreamOrigin> origin)
        : StreamHandle(std::move(origin))
    {
    }
};

// The source of a hot stream with any number of listeners.
template<typename T>
class StreamController
{
public:
    enum Replay { NoReplay, ReplayLast };

    explicit StreamController(Replay replay = NoReplay)
        : m_origin(std::make_shared<detail::TypedHotOrigin<T>>(replay == ReplayLast))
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
    std::shared_ptr<detail::TypedHotOrigin<T>> m_origin;
};

}  // namespace sorvantik
