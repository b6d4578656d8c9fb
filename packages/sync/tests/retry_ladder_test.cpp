/*
 * Pins the waiting times of the two retry ladders: how a step grows up to its cap, and how a
 * random number spreads the wait within it. Expected values are written out, so a change to a
 * ladder's constants shows up here.
 */
#include "packages/sync/outbox/retry_ladder.h"

#include <QList>

#include <gtest/gtest.h>

using namespace sorvantik;
using namespace std::chrono_literals;
using Micros = std::chrono::microseconds;

TEST(RetryLadder, StepsGrowByTheFactorUpToTheCap)
{
    // Each step is 1.6 times the one before. The eighth is 26.8435456 s, rounded to whole
    // microseconds, and the ninth would be about 42.9 s, so the cap of 30 s applies.
    const QList<Micros> reconnect{1s, 1600ms, 2560ms, 4096ms, 6553600us, 10485760us, 16777216us, 26843546us, 30s, 30s};
    for (int n = 1; n <= reconnect.size(); ++n) {
        EXPECT_EQ(kReconnectLadder.step(n), reconnect.at(n - 1)) << n;
    }
    const QList<Micros> round{2s, 4s, 8s, 16s, 32s, 32s};
    for (int n = 1; n <= round.size(); ++n) {
        EXPECT_EQ(kRoundRetryLadder.step(n), round.at(n - 1)) << n;
    }
    // Numbers below 1 count as the first step.
    EXPECT_EQ(kRoundRetryLadder.step(0), 2s);
    EXPECT_EQ(kRoundRetryLadder.step(-3), 2s);
    EXPECT_EQ(kRoundRetryLadder.attemptLimit(), 5);
    EXPECT_EQ(kReconnectLadder.attemptLimit(), std::nullopt);

    // The cap wins even over the first step: 5 s is cut to 3 s.
    const RetryLadder capped(5s, 2.0, 3s, std::nullopt);
    EXPECT_EQ(capped.step(0), 3s);
    EXPECT_EQ(capped.step(1), 3s);
    EXPECT_EQ(capped.step(4), 3s);
}

TEST(RetryLadder, JitterSpreadsOverTheWholeStepOrItsUpperHalf)
{
    struct Case
    {
        const RetryLadder* ladder;
        int n;
        double random;
        Micros expected;
    };
    // The reconnect ladder waits random times the step, so 0.5 of 30 s gives 15 s. The round
    // ladder keeps half and spreads the rest: step 3 is 8 s, giving 4 s to 8 s. Random values
    // outside 0 to 1 are clamped.
    const Case cases[] = {
        {&kReconnectLadder, 9, 0.5, 15s},    {&kReconnectLadder, 1, 0.0, 0s},   {&kReconnectLadder, 1, 1.0, 1s},
        {&kReconnectLadder, 2, 1.7, 1600ms}, {&kReconnectLadder, 2, -0.2, 0s},  {&kRoundRetryLadder, 1, 0.0, 1s},
        {&kRoundRetryLadder, 1, 1.0, 2s},    {&kRoundRetryLadder, 6, 0.0, 16s}, {&kRoundRetryLadder, 6, 1.0, 32s},
        {&kRoundRetryLadder, 3, 1.7, 8s},    {&kRoundRetryLadder, 3, -0.2, 4s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.ladder->waitFor(c.n, c.random), c.expected) << c.n << " " << c.random;
    }
    EXPECT_EQ(kReconnectLadder.waitAtCeiling(0.5), 15s);
    // 16 s fixed plus half of the other 16 s.
    EXPECT_EQ(kRoundRetryLadder.waitAtCeiling(0.5), 24s);
    // Half of a 3 µs step is 1.5 µs: rounded away from zero.
    EXPECT_EQ(RetryLadder(3us, 1.0, 3us, 5).waitFor(1, 0.0), 2us);
}
