#pragma once

#include "packages/core/stack_trace.h"

#include <QString>

#include <chrono>
#include <functional>

namespace sorvantik {

// Finds waits that can never end. A statement or write sent on the database object from inside a
// running write (instead of on the write's scope) queues behind that write, which in turn waits for
// it. In debug builds a wait longer than the delay (5 s) is logged with the stack of the call that
// queued it; release builds log nothing.
class StuckWaitWatch
{
public:
    static constexpr bool enabled =
#ifdef NDEBUG
        false;
#else
        true;
#endif

    // Main thread: `hasEnded` is asked once, when the delay is over; the stack is this call's caller's.
    static void watch(std::function<bool()> hasEnded, const QString& what);
    // Any thread.
    static void report(const QString& what, std::chrono::milliseconds waited, const StackTrace& origin);

    static std::chrono::milliseconds delay();
    // Tests shorten the delay; zero or less restores the default.
    static void setDelay(std::chrono::milliseconds delay);
};

}  // namespace sorvantik
