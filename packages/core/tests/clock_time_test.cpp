/*
 * Checks how times of day, and spans between two of them, are read from text and numbers, written
 * back, compared and refused. A time counts as minutes since midnight, from 0 to 1439, and the
 * span tests build on it because a span's text is two times joined by a dash. Refusal comes in two
 * styles: the try functions return an empty optional, while the others throw an error whose exact
 * message is compared.
 */
#include "packages/core/app_error.h"
#include "packages/core/time/clock_span.h"

#include <gtest/gtest.h>

#include <vector>

namespace sorvantik {
namespace {

TEST(ClockTimeTest, TryParseAcceptsTheTypedForms)
{
    struct Case
    {
        const char* text;
        // nullopt marks a text that must be refused.
        std::optional<const char*> time;
    };
    // Colon and dot both separate; without a separator the last two digits are the minutes, so
    // "745" is 7 and 45, and "0745" gives the same time. Outer blanks are dropped but an inner
    // blank is not, and "7:5" fails because minutes need two digits.
    const std::vector<Case> cases = {
        {"7:45", "07:45"},     {"07:45", "07:45"},      {"7.45", "07:45"},       {"07.45", "07:45"},
        {"745", "07:45"},      {"0745", "07:45"},       {"  7:45 ", "07:45"},    {"1230", "12:30"},
        {"0:00", "00:00"},     {"23:59", "23:59"},      {"24:00", std::nullopt}, {"7:60", std::nullopt},
        {"7:5", std::nullopt}, {"12345", std::nullopt}, {"7:4a", std::nullopt},  {"", std::nullopt},
        {"7", std::nullopt},   {"7-45", std::nullopt},  {"7::45", std::nullopt}, {"7 45", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto time = ClockTime::tryParse(QString::fromUtf8(c.text));
        // ASSERT leaves the test on a mismatch, so c.time is not dereferenced below when it is
        // empty.
        ASSERT_EQ(time.has_value(), c.time.has_value());
        if (time) {
            EXPECT_EQ(time->toString(), QString::fromUtf8(*c.time));
        }
    }
}

TEST(ClockTimeTest, HhmmNumbers)
{
    struct Case
    {
        std::optional<int> hhmm;
        bool midnightIsValue;
        std::optional<int> minutes;
    };
    // 745 means 7 * 60 + 45 = 465 minutes. 1260 is refused because its last two digits, 60, are no
    // minute. The flag matters for 0, which is midnight when it is true and no time when it is
    // false.
    const std::vector<Case> cases = {
        {745, false, 465},
        {0, false, std::nullopt},
        {0, true, 0},
        {std::nullopt, true, std::nullopt},
        {-5, true, std::nullopt},
        {1260, false, std::nullopt},
        {2400, false, std::nullopt},
        {2359, false, 1439},
        {5, false, 5},
    };
    for (const auto& c : cases) {
        const auto time = ClockTime::tryFromHhmm(c.hhmm, c.midnightIsValue);
        ASSERT_EQ(time.has_value(), c.minutes.has_value()) << c.hhmm.value_or(-999);
        if (time) {
            EXPECT_EQ(time->minutes(), *c.minutes);
            EXPECT_EQ(time->toHhmm(), *c.hhmm);
        }
    }
}

TEST(ClockTimeTest, ConstructorsRefuseOutOfRangeWithTheirMessages)
{
    EXPECT_EQ(ClockTime::fromMinutes(0).toString(), QStringLiteral("00:00"));
    EXPECT_EQ(ClockTime::fromMinutes(1439).toString(), QStringLiteral("23:59"));
    EXPECT_EQ(ClockTime::fromMinutes(5).toString(), QStringLiteral("00:05"));
    EXPECT_EQ(ClockTime::of(7, 45).minutes(), 465);
    // Returns the message of the ArgumentError, or "kein Fehler" when nothing was thrown, so a
    // missing throw shows up as a plain text difference.
    const auto message = [](auto make) {
        try {
            make();
        } catch (const ArgumentError& e) {
            return e.message();
        }
        return QStringLiteral("kein Fehler");
    };
    EXPECT_EQ(message([] { ClockTime::fromMinutes(-1); }), QStringLiteral("Keine ClockTime: -1 Minuten"));
    EXPECT_EQ(message([] { ClockTime::fromMinutes(1440); }), QStringLiteral("Keine ClockTime: 1440 Minuten"));
    EXPECT_EQ(message([] { ClockTime::of(24, 0); }), QStringLiteral("Keine ClockTime: 24:0"));
    EXPECT_EQ(message([] { ClockTime::of(7, 60); }), QStringLiteral("Keine ClockTime: 7:60"));
}

TEST(ClockTimeTest, OrderAndCompare)
{
    const auto early = ClockTime::of(7, 45);
    const auto late = ClockTime::of(8, 30);
    EXPECT_LT(early, late);
    EXPECT_LT(early.compareTo(late), 0);
    EXPECT_GT(late.compareTo(early), 0);
    EXPECT_EQ(early.compareTo(ClockTime::fromMinutes(465)), 0);
}

TEST(ClockSpanTest, TextFormsUseHyphenOnTheWireAndEnDashForPeople)
{
    const ClockSpan span(ClockTime::of(7, 45), ClockTime::of(8, 30));
    EXPECT_EQ(span.toWire(), QStringLiteral("07:45-08:30"));
    EXPECT_EQ(span.label(), QStringLiteral("07:45\u201308:30"));
    EXPECT_EQ(span.toString(), QStringLiteral("ClockSpan(07:45\u201308:30)"));
    EXPECT_EQ(ClockSpan::fromWire(span.toWire()), span);
    // Each half is read as loosely as a single time, so blanks, a missing colon and a dot are
    // accepted on input though toWire() writes none of them.
    EXPECT_EQ(ClockSpan::fromWire(QStringLiteral(" 745 - 8.30 ")), span);
}

TEST(ClockSpanTest, RefusesEmptyAndBackwardSpans)
{
    const auto eight = ClockTime::of(8, 0);
    try {
        ClockSpan(eight, eight);
        FAIL() << "no exception";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Keine ClockSpan: 08:00\u201308:00 (Ende nicht nach Beginn)"));
    }
    EXPECT_FALSE(ClockSpan::tryOf(eight, eight));
    // A span cannot run past midnight: 23:00 to 00:30 counts as backward, since 30 minutes is less
    // than 1380.
    EXPECT_FALSE(ClockSpan::tryOf(ClockTime::of(23, 0), ClockTime::of(0, 30)));
    EXPECT_FALSE(ClockSpan::tryOf(std::nullopt, eight));
    EXPECT_TRUE(ClockSpan::tryOf(eight, ClockTime::of(8, 1)));
}

TEST(ClockSpanTest, FromWireRefusesWhatIsNotExactlyTwoTimes)
{
    // The list covers a backward span, one time, three times, an empty second half, an hour out of
    // range and no text. They all end in the same FormatException, which quotes the input
    // unchanged.
    for (const char* text : {"08:30-07:45", "07:45", "07:45-08:30-09:00", "07:45-", "07:45-24:00", ""}) {
        SCOPED_TRACE(text);
        try {
            ClockSpan::fromWire(QString::fromUtf8(text));
            FAIL() << "no exception";
        } catch (const FormatException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("ClockSpan: unlesbares Inneres \"") + QString::fromUtf8(text) + u'"');
        }
    }
}

}  // namespace
}  // namespace sorvantik
