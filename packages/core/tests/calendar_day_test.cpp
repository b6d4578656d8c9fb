/*
 * Pins down how CalendarDay behaves: strict parsing, carrying over of out-of-range parts,
 * weekdays, arithmetic, ranges, comparison, conversion from and to Qt dates, and the ISO text.
 * Parsing and the factory are deliberately opposite: the same impossible date is refused as text
 * but carried over when given as numbers. Expected values are mostly compared as ISO text or with
 * days built by the factory, so an error in either can make several tests fail together.
 */
#include "packages/core/app_error.h"
#include "packages/core/time/calendar_day.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace sorvantik {
namespace {

struct ParseCase
{
    const char* text;
    std::optional<const char*> iso;  // none: refused
};

TEST(CalendarDayTest, TryParseReadsOnlyTheStrictFormOfADayThatExists)
{
    // The leap-year rule is covered on both sides: 2000 is divisible by 400 and has a 29 February,
    // 1900 is divisible by 100 only and has none.
    const std::vector<ParseCase> cases = {
        {"2024-02-29", "2024-02-29"},
        {"2000-02-29", "2000-02-29"},
        {"2024-12-31", "2024-12-31"},
        {"0999-05-06", "0999-05-06"},
        // Never carried over into another day.
        {"2023-02-29", std::nullopt},
        {"1900-02-29", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-00-10", std::nullopt},
        {"2024-01-32", std::nullopt},
        {"2024-04-31", std::nullopt},
        {"2024-01-00", std::nullopt},
        {" 2024-01-01", std::nullopt},
        {"2024-01-01 ", std::nullopt},
        {"2024-1-01", std::nullopt},
        {"2024-01-01T00:00", std::nullopt},
        {"24-01-01", std::nullopt},
        {"2024/01/01", std::nullopt},
        {"２０２４-01-01", std::nullopt},  // full-width digits are not ASCII
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the failing input in the output, since all cases share the same assertions.
        SCOPED_TRACE(c.text);
        const auto day = CalendarDay::tryParse(QString::fromUtf8(c.text));
        // A mismatch ends the whole test here, so later cases are not run; it also ensures that
        // iso is set whenever day is, which the dereference below needs.
        ASSERT_EQ(day.has_value(), c.iso.has_value());
        if (day) {
            EXPECT_EQ(day->toIso(), QString::fromUtf8(*c.iso));
        }
    }
}

TEST(CalendarDayTest, ParseRefusesWithItsMessageAndTheSource)
{
    try {
        CalendarDay::parse(QStringLiteral("24-01-01"));
        // Reached only if parse returns normally; without it the test would pass when nothing is
        // thrown.
        FAIL() << "no exception";
    } catch (const FormatException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kein Kalendertag (erwartet YYYY-MM-DD)"));
        EXPECT_EQ(e.source(), QStringLiteral("24-01-01"));
    }
}

TEST(CalendarDayTest, OfCarriesOverInBothDirections)
{
    struct Case
    {
        int64_t y, m, d;
        const char* iso;
    };
    // Month 0 is December of the year before, so month -12 of 2024 is December 2022. Day 0 is the
    // last day of the month before and day -1 the one before that. Day 396 of December 2024 lies
    // 395 days after the 1st: 30 lead to 31 December, the other 365 to 2025-12-31.
    const std::vector<Case> cases = {
        {2024, 13, 1, "2025-01-01"}, {2024, 0, 1, "2023-12-01"},    {2024, 3, 0, "2024-02-29"},
        {2023, 3, 0, "2023-02-28"},  {2024, 1, 32, "2024-02-01"},   {2024, -1, 1, "2023-11-01"},
        {2024, 1, -1, "2023-12-30"}, {2024, 25, 1, "2026-01-01"},   {2024, -12, 1, "2022-12-01"},
        {2000, 2, 29, "2000-02-29"}, {1900, 2, 29, "1900-03-01"},   {1969, 12, 31, "1969-12-31"},
        {999, 1, 1, "0999-01-01"},   {2024, 12, 396, "2025-12-31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(CalendarDay::of(c.y, c.m, c.d).toIso(), QString::fromLatin1(c.iso));
    }
}

TEST(CalendarDayTest, PartsAndWeekdays)
{
    const auto day = CalendarDay::of(2024, 3, 7);
    EXPECT_EQ(day.year(), 2024);
    EXPECT_EQ(day.month(), 3);
    EXPECT_EQ(day.day(), 7);
    EXPECT_EQ(day.weekday(), 4);  // Thursday
    // 1 January 1970 was a Thursday; the next check, three days earlier, makes sure that weekdays
    // also hold before 1970.
    EXPECT_EQ(CalendarDay::of(1970, 1, 1).weekday(), 4);
    EXPECT_EQ(CalendarDay::of(1969, 12, 29).weekday(), 1);
    EXPECT_EQ(CalendarDay::of(2024, 3, 10).weekday(), 7);
    EXPECT_EQ(day.toDate(), QDate(2024, 3, 7));
}

TEST(CalendarDayTest, ArithmeticIgnoresDaylightSaving)
{
    // In Central Europe 31 March 2024 has 23 hours and 27 October 2024 has 25; adding 24 hours of
    // local time instead of a calendar day would go wrong on the second.
    EXPECT_EQ(CalendarDay::of(2024, 3, 31).addDays(1), CalendarDay::of(2024, 4, 1));
    EXPECT_EQ(CalendarDay::of(2024, 10, 27).next(), CalendarDay::of(2024, 10, 28));
    EXPECT_EQ(CalendarDay::of(2024, 3, 1).previous(), CalendarDay::of(2024, 2, 29));
    // Seven days before 1 March is 23 February only in a leap year; otherwise it is the 22nd.
    EXPECT_EQ(CalendarDay::of(2024, 3, 1).addWeeks(-1), CalendarDay::of(2024, 2, 23));
    EXPECT_EQ(CalendarDay::of(2024, 3, 31).daysUntil(CalendarDay::of(2024, 4, 1)), 1);
}

TEST(CalendarDayTest, StartOfWeekIsTheMonday)
{
    const auto monday = CalendarDay::of(2024, 3, 4);
    EXPECT_EQ(monday.startOfWeek(), monday);
    // Sunday is day 7, so it goes back six days rather than opening a new week.
    EXPECT_EQ(CalendarDay::of(2024, 3, 10).startOfWeek(), monday);  // Sunday
    EXPECT_EQ(CalendarDay::of(2024, 3, 7).startOfWeek(), monday);
    EXPECT_EQ(CalendarDay::of(1970, 1, 1).startOfWeek(), CalendarDay::of(1969, 12, 29));
}

TEST(CalendarDayTest, DaysUntilAndInclusiveRange)
{
    const auto day = CalendarDay::of(2024, 2, 28);
    EXPECT_EQ(day.daysUntil(day), 0);
    EXPECT_EQ(day.daysUntil(day.previous()), -1);
    // The span crosses 29 February 2024, hence 366 and not 365.
    EXPECT_EQ(day.daysUntil(CalendarDay::of(2025, 2, 28)), 366);

    std::vector<QString> seen;
    for (CalendarDay d : day.daysUntilInclusive(CalendarDay::of(2024, 3, 1))) {
        seen.push_back(d.toIso());
    }
    EXPECT_EQ(seen, (std::vector<QString>{"2024-02-28", "2024-02-29", "2024-03-01"}));

    // Both ends count, so a range from a day to itself has one element, while an end before the
    // start gives an empty range instead of counting backwards.
    const auto single = day.daysUntilInclusive(day);
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(*single.begin(), day);
    EXPECT_TRUE(day.daysUntilInclusive(day.previous()).empty());
}

TEST(CalendarDayTest, ComparisonAndBetween)
{
    const auto a = CalendarDay::of(2024, 1, 1);
    const auto b = CalendarDay::of(2024, 1, 2);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a.isBefore(b));
    EXPECT_TRUE(b.isAfter(a));
    EXPECT_EQ(a, CalendarDay::parse(QStringLiteral("2024-01-01")));
    // Both bounds are part of the interval; the checks below step one day outside on either side.
    EXPECT_TRUE(a.isBetween(a, b));
    EXPECT_TRUE(b.isBetween(a, b));
    EXPECT_FALSE(a.previous().isBetween(a, b));
    EXPECT_FALSE(b.next().isBetween(a, b));
}

TEST(CalendarDayTest, FromDateTimeKeepsTheValuesOwnFields)
{
    // 23:30 UTC is already the next day in Berlin; each value keeps its own date.
    const QDateTime utc(QDate(2024, 5, 1), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(CalendarDay::fromDateTime(utc), CalendarDay::of(2024, 5, 1));
    // Berlin is two hours ahead of UTC in May, so the same instant reads 01:30 on 2 May.
    const QDateTime berlin = utc.toTimeZone(QTimeZone("Europe/Berlin"));
    EXPECT_EQ(CalendarDay::fromDateTime(berlin), CalendarDay::of(2024, 5, 2));
}

TEST(CalendarDayTest, DatesBeforeTheCommonEraStayTheSameDay)
{
    // QDate has no year 0: its year -1 (1 BC) is year 0 of the proleptic calendar counted here.
    EXPECT_EQ(CalendarDay::fromDate(QDate(-1, 12, 31)), CalendarDay::of(0, 12, 31));
    // The last day of 1 BC and the first day of 1 AD must be neighbours, with no empty year
    // between them.
    EXPECT_EQ(CalendarDay::fromDate(QDate(1, 1, 1)).previous(), CalendarDay::fromDate(QDate(-1, 12, 31)));
    EXPECT_EQ(CalendarDay::of(0, 6, 15).toDate(), QDate(-1, 6, 15));
    // Year -5 is not a leap year, so the 29th is carried over to 1 March before the round trip
    // starts.
    EXPECT_EQ(CalendarDay::fromDate(CalendarDay::of(-5, 2, 29).toDate()), CalendarDay::of(-5, 2, 29));
}

TEST(CalendarDayTest, ToIsoPadsTheYear)
{
    EXPECT_EQ(CalendarDay::of(999, 3, 7).toIso(), QStringLiteral("0999-03-07"));
    EXPECT_EQ(CalendarDay::of(2024, 3, 7).toIso(), QStringLiteral("2024-03-07"));
    // Four digits are a minimum: longer years are not cut, and a minus sign stands in front of the
    // padded digits without using up one of them.
    EXPECT_EQ(CalendarDay::of(12345, 1, 1).toIso(), QStringLiteral("12345-01-01"));
    EXPECT_EQ(CalendarDay::of(0, 1, 1).toIso(), QStringLiteral("0000-01-01"));
    EXPECT_EQ(CalendarDay::of(-5, 12, 31).toIso(), QStringLiteral("-0005-12-31"));
}

}  // namespace
}  // namespace sorvantik
