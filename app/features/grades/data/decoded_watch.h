#pragma once

#include "packages/core/async/stream.h"
#include "packages/schema/sql_value.h"

#include <QCoroTask>
#include <QList>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// A watched query whose every result is decoded by an asynchronous step (a background worker for
// large reads), one result at a time in the order they came, so a slow decode never lets an older
// list overtake a newer one. With suppressEqual a list equal to the one delivered last is not
// delivered again. A failing decode is an error event; the watch goes on, and the list after an
// error is always delivered (the screen shows the error until then).
template<typename T>
Stream<T> decodedWatch(Stream<SqlRows> rows, std::function<QCoro::Task<T>(SqlRows)> decode, bool suppressEqual)
{
    return Stream<T>::create([rows, decode, suppressEqual](StreamSink<T> sink) -> std::function<void()> {
        struct State
        {
            std::deque<SqlRows> pending;
            bool draining = false;
            std::optional<T> last;
        };
        auto state = std::make_shared<State>();
        // Runs until the queue is empty; the frame holds what it needs, the listener may leave meanwhile.
        auto drain = [](std::shared_ptr<State> state, StreamSink<T> sink, std::function<QCoro::Task<T>(SqlRows)> decode,
                        bool suppressEqual) -> QCoro::Task<void> {
            state->draining = true;
            while (!state->pending.empty() && sink.isListening()) {
                SqlRows next = std::move(state->pending.front());
                state->pending.pop_front();
                std::optional<T> value;
                std::exception_ptr error;
                try {
                    auto decoding = decode(std::move(next));
                    value.emplace(co_await decoding);
                } catch (...) {
                    error = std::current_exception();
                }
                if (error) {
                    state->last.reset();
                    sink.addError(error);
                } else if (!(suppressEqual && state->last == value)) {
                    state->last = value;
                    sink.add(*value);
                }
            }
            state->pending.clear();
            state->draining = false;
        };
        auto subscription = std::make_shared<Subscription>(rows.listen(
            [state, sink, decode, suppressEqual, drain](const SqlRows& result) {
                state->pending.push_back(result);
                if (!state->draining) {
                    // Not awaited: it finishes on its own and catches every error itself.
                    auto running = drain(state, sink, decode, suppressEqual);
                    (void)running;
                }
            },
            [state, sink](std::exception_ptr error) {
                state->last.reset();
                sink.addError(std::move(error));
            },
            [sink] { sink.close(); }));
        return [subscription] { subscription->cancel(); };
    });
}

}  // namespace sorvantik
