/*
 * Checks the text form of sync clocks: time with six fraction digits, counter and node, joined by
 * underscores. It covers writing, tolerant reading, the order of clocks, and the choice of the
 * newest text. Reading never fails; what cannot be read becomes zero, empty or the epoch, and the
 * later tests build on that.
 */
#include "packages/sync/clock/parsed_hlc.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

Instant at(const char* iso)
{
    return Instant::parseIso(QString::fromLatin1(iso));
}

}  // namespace

TEST(ClockText, FormatWritesSixFractionDigitsAndAPaddedCounter)
{
    struct Case
    {
        Instant instant;
        int64_t counter;
        const char* client;
        const char* expected;
    };
    // Four digits are the least width of the counter, not a limit: 3 becomes 0003, while 12345 is
    // written in full. A time given with one fraction digit is filled up to six.
    const Case cases[] = {
        {at("2024-01-01T00:00:00Z"), 0, "a", "2024-01-01T00:00:00.000000Z_0000_a"},
        {at("2024-01-01T00:00:00Z").plus(std::chrono::microseconds(1)), 3, "a", "2024-01-01T00:00:00.000001Z_0003_a"},
        {at("2024-03-05T07:08:09.1Z"), 12, "d1", "2024-03-05T07:08:09.100000Z_0012_d1"},
        {at("2024-01-01T00:00:00Z"), 12345, "a", "2024-01-01T00:00:00.000000Z_12345_a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatHlc(c.instant, c.counter, QString::fromLatin1(c.client)), QString::fromLatin1(c.expected));
    }
}

TEST(ClockText, ParseReadsWhatItCanAndFallsBackToTheEpoch)
{
    struct Case
    {
        std::optional<QString> text;
        ParsedHlc expected;
    };
    const Instant newYear = at("2024-01-01T00:00:00Z");
    // Only the first two underscores separate, so the node "dev_1" keeps its own. An unreadable
    // counter costs just the counter, while an unreadable time discards the counter and node too,
    // as in "garbage_Z_0001_a". A plain date or time without a counter is accepted.
    const Case cases[] = {
        {QStringLiteral("2024-01-01T00:00:00.000000Z_0007_dev_1"), {newYear, 7, QStringLiteral("dev_1")}},
        {QStringLiteral("2024-01-01T00:00:00.000000Z_x_dev"), {newYear, 0, QStringLiteral("dev")}},
        {QStringLiteral("2024-01-01T00:00:00.000000Z_0007"), {newYear, 7, QString()}},
        {QStringLiteral("2024-01-01T00:00:00.000001Z_12345_a"),
         {newYear.plus(std::chrono::microseconds(1)), 12345, QStringLiteral("a")}},
        // A counter too long for 64 bits is no number.
        {QStringLiteral("2024-01-01T00:00:00.000000Z_123456789012345678901234567890_a"),
         {newYear, 0, QStringLiteral("a")}},
        {QStringLiteral("2024-01-01"), {newYear, 0, QString()}},
        {QStringLiteral("2024-01-01T00:00:00.000Z"), {newYear, 0, QString()}},
        {QStringLiteral("garbage"), ParsedHlc::epoch()},
        {QStringLiteral("garbage_Z_0001_a"), ParsedHlc::epoch()},
        {QString(), ParsedHlc::epoch()},
        {std::nullopt, ParsedHlc::epoch()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParsedHlc::parse(c.text), c.expected) << qPrintable(c.text.value_or(QStringLiteral("<none>")));
    }
    EXPECT_EQ(ParsedHlc::epoch().time, Instant::epoch());
}

TEST(ClockText, ClocksOrderByTimeThenCounterThenNodeText)
{
    // Named after the node in each text; the three clocks differ in nothing else.
    const auto clock = [](const char* text) { return ParsedHlc::parse(QString::fromLatin1(text)); };
    const auto A = clock("2024-01-01T00:00:00.000000Z_0001_A");
    const auto B = clock("2024-01-01T00:00:00.000000Z_0001_B");
    const auto a = clock("2024-01-01T00:00:00.000000Z_0001_a");
    EXPECT_LT(A.compareTo(B), 0);
    // Node texts compare by character code, where capitals come before small letters, so B is
    // before a. An order that ignores case would turn this round.
    EXPECT_LT(B.compareTo(a), 0);
    EXPECT_GT(a.compareTo(A), 0);
    EXPECT_EQ(A.compareTo(clock("2024-01-01T00:00:00.000000Z_0001_A")), 0);
    // One microsecond outweighs a counter of 9999 against 0.
    EXPECT_GT(clock("2024-01-01T00:00:00.000001Z_0000_x").compareTo(clock("2024-01-01T00:00:00.000000Z_9999_x")), 0);
    // The higher counter wins although its node a sorts before b.
    EXPECT_GT(clock("2024-01-01T00:00:00.000000Z_0002_a").compareTo(clock("2024-01-01T00:00:00.000000Z_0001_b")), 0);
    // The fallback for unreadable texts must sort below a real clock, even one at the same time
    // with counter 0.
    EXPECT_LT(ParsedHlc::epoch().compareTo(clock("1970-01-01T00:00:00.000000Z_0000_a")), 0);
}

TEST(ClockText, NewestClockKeepsTheFirstOfEquals)
{
    EXPECT_EQ(newestClock({}), std::nullopt);
    const QString first = QStringLiteral("2024-01-01T00:00:00.000000Z_0001_a");
    // Its counter "01" reads as 1, so this clock equals first although the text differs, and the
    // result shows which of the two was returned.
    const QString same = QStringLiteral("2024-01-01T00:00:00.000000Z_01_a");
    const QString later = QStringLiteral("2024-01-01T00:00:00.000000Z_0002_a");
    EXPECT_EQ(newestClock({first, same}), first);
    EXPECT_EQ(newestClock({first, later, same}), later);
    // Both entries read as the epoch and are equal, so the first comes back as its original text
    // and not as a rewritten clock.
    EXPECT_EQ(newestClock({QStringLiteral("garbage"), QString()}), QStringLiteral("garbage"));
}
