/*
 * Computes back-off waits in two stages: a step that grows by a factor up to a cap, then jitter
 * that shortens it. Nothing is remembered between calls.
 */
#include "packages/sync/outbox/retry_ladder.h"

#include <algorithm>
#include <cmath>

namespace sorvantik {

using namespace std::chrono_literals;

const RetryLadder kRoundRetryLadder(2s, 2.0, 32s, 5);
const RetryLadder kReconnectLadder(1s, 1.6, 30s, std::nullopt);

RetryLadder::Duration RetryLadder::step(int n) const
{
    if (n <= 1) {
        return std::min(m_base, m_cap);
    }
    double micros = double(m_base.count());
    const double cap = double(m_cap.count());
    for (int i = 1; i < n; ++i) {
        micros *= m_factor;
        // With a factor above 1 the loop ends at the cap, however large n is. In the reconnect
        // ladder step 8 is about 26.8 s, and step 9 would be 42.9 s and becomes 30 s.
        if (micros >= cap) {
            return m_cap;
        }
    }
    // std::round rounds halves away from zero.
    return Duration(std::llround(micros));
}

RetryLadder::Duration RetryLadder::waitFor(int n, double random) const
{
    return jitter(step(n), random);
}

RetryLadder::Duration RetryLadder::waitAtCeiling(double random) const
{
    return jitter(m_cap, random);
}

RetryLadder::Duration RetryLadder::jitter(Duration wait, double random) const
{
    // NaN counts as 0, like any number below the range.
    const double r = std::isnan(random) ? 0.0 : std::clamp(random, 0.0, 1.0);
    const double w = double(wait.count());
    // A limited ladder turns an 8 s step with random 0.5 into 4 + 0.5 * 4 = 6 s.
    const double spread = m_attemptLimit ? w / 2 : w;
    return Duration(std::llround((w - spread) + r * spread));
}

}  // namespace sorvantik
