#include "packages/sync/outbox/outbox_state_machine.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace sorvantik {

namespace {

using namespace std::chrono_literals;

constexpr int64_t kQuarantineStrike = 3;
// The wait after the first and after the second strike.
constexpr std::array<std::chrono::seconds, 2> kStrikeWaits{300s, 1800s};

}  // namespace

OutboxTransition transitionOnReject(int64_t strikesSoFar, Instant now, const QString& reason)
{
    const int64_t strikes = strikesSoFar + 1;
    if (strikes < kQuarantineStrike) {
        // A negative stored count waits like a first strike.
        const auto wait = kStrikeWaits[std::size_t(std::max<int64_t>(strikesSoFar, 0))];
        return {OutboxStatus::failed, strikes, now.plus(wait), reason};
    }
    return {OutboxStatus::quarantined, strikes, std::nullopt, reason};
}

}  // namespace sorvantik
