#pragma once

#include <chrono>
#include <optional>

namespace sorvantik {

// The one back-off rule of synchronisation: turns "the n-th attempt in a row failed" and a random
// number into a wait. It keeps no counter and draws no random number; callers pass both in.
// All durations are whole microseconds.
class RetryLadder
{
public:
    using Duration = std::chrono::microseconds;

    // With an attempt limit the wait is spread over the upper half of its step, without one over
    // the whole step. The ladder does not enforce the limit; callers stop retrying at it.
    RetryLadder(Duration base, double factor, Duration cap, std::optional<int> attemptLimit)
        : m_base(base)
        , m_factor(factor)
        , m_cap(cap)
        , m_attemptLimit(attemptLimit)
    {
    }

    Duration base() const { return m_base; }
    double factor() const { return m_factor; }
    Duration cap() const { return m_cap; }
    std::optional<int> attemptLimit() const { return m_attemptLimit; }

    // The undithered wait of attempt n, counted from 1.
    Duration step(int n) const;
    // step(n) with jitter; random is clamped to [0, 1].
    Duration waitFor(int n, double random) const;
    // cap with jitter.
    Duration waitAtCeiling(double random) const;

private:
    Duration jitter(Duration wait, double random) const;

    Duration m_base;
    double m_factor;
    Duration m_cap;
    std::optional<int> m_attemptLimit;
};

// Failed rounds of the orchestrator: 2, 4, 8, 16, 32 s, at most five in a row.
extern const RetryLadder kRoundRetryLadder;
// Reconnects of the real-time channel: 1 s growing by 1.6 up to 30 s.
extern const RetryLadder kReconnectLadder;

}  // namespace sorvantik
