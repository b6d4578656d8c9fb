/*
 * Checks school-year labels, the dates configured for a year, and the set that decides which year
 * a day belongs to. SchoolYearConfig holds the teaching span and the end of the first half-year;
 * SchoolYearConfigSet combines stored configurations with the country's defaults. From these it
 * gives each year a scope, and the scopes meet without gaps, so a day in the summer holidays still
 * has a year. Scope and teaching span therefore differ, and many tests check both for the same
 * day.
 */
#include "packages/core/app_constants.h"
#include "packages/core/app_error.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/core/school_year/school_year_label.h"
#include "packages/core/school_year/semester.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

CalendarDay day(const char* iso)
{
    return CalendarDay::parse(QString::fromLatin1(iso));
}

// DaySpan throws if the start lies after the end. The end of the first half-year is not checked
// against the span here, and some tests depend on passing one outside it.
SchoolYearConfig yearConfig(const char* start, const char* end, const char* firstHalfEnd)
{
    return SchoolYearConfig{DaySpan(day(start), day(end)), day(firstHalfEnd)};
}

// Each part is a whole number added to 2000, with spaces around it and a sign allowed: "+9/-1"
// gives 2009 and 1999. Reading does not require consecutive years, so "24/26" is a label too.
TEST(SchoolYearLabelTest, ReadsAndWritesLabels)
{
    const struct
    {
        const char* text;
        std::optional<SchoolYearLabel> label;
    } cases[] = {
        {"24/25", SchoolYearLabel{2024, 2025}},
        {" 24 / 25 ", SchoolYearLabel{2024, 2025}},
        {"+9/-1", SchoolYearLabel{2009, 1999}},
        {"24/26", SchoolYearLabel{2024, 2026}},
        {"124/125", SchoolYearLabel{2124, 2125}},
        {"24-25", std::nullopt},
        {"24/25/26", std::nullopt},
        {"ab/cd", std::nullopt},
        {"24/2a", std::nullopt},
        {"/25", std::nullopt},
        {"24/", std::nullopt},
        {"24/ +", std::nullopt},
        {"1234567890/1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SchoolYearLabel::tryParse(QString::fromLatin1(c.text)), c.label) << c.text;
    }
    EXPECT_EQ(SchoolYearLabel::labelFromStartYear(2009), QStringLiteral("09/10"));
    // Writing keeps the last two digits, so 2099 and 1999 give the same text. A label alone does
    // not show the century.
    EXPECT_EQ(SchoolYearLabel::labelFromStartYear(2099), QStringLiteral("99/00"));
    EXPECT_EQ(SchoolYearLabel::labelFromStartYear(1999), QStringLiteral("99/00"));
    EXPECT_EQ((SchoolYearLabel{2024, 2025}).label(), QStringLiteral("24/25"));
    EXPECT_EQ((SchoolYearLabel{2024, 2025}).next().label(), QStringLiteral("25/26"));
    EXPECT_EQ((SchoolYearLabel{2000, 2001}).previous().label(), QStringLiteral("99/00"));
}

TEST(SemesterTest, AcceptsOnlyOneAndTwo)
{
    EXPECT_EQ(Semester(1).value(), 1);
    EXPECT_EQ(Semester(2), Semester(2));
    for (int wrong : {0, 3, -1}) {
        try {
            // The braces matter: "Semester(wrong);" would declare a new variable named wrong
            // instead of passing the number to the constructor.
            Semester{wrong};
            FAIL() << wrong;
        } catch (const FormatException& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Semester muss 1 oder 2 sein, war: %1").arg(wrong));
        }
    }
}

TEST(SchoolYearConfigTest, DefaultBoundsPerCountry)
{
    // AT begins in September and the others in August, which also holds for FR, a country without
    // scales of its own. The first half-year ends on 31 January in all four.
    const struct
    {
        const char* country;
        SchoolYearConfig expected;
    } cases[] = {
        {"DE", yearConfig("2024-08-01", "2025-07-31", "2025-01-31")},
        {"CH", yearConfig("2024-08-01", "2025-07-31", "2025-01-31")},
        {"FR", yearConfig("2024-08-01", "2025-07-31", "2025-01-31")},
        {"AT", yearConfig("2024-09-01", "2025-08-31", "2025-01-31")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SchoolYearConfig::defaultFor(QStringLiteral("24/25"), QString::fromLatin1(c.country)), c.expected)
            << c.country;
    }
    EXPECT_EQ(SchoolYearConfig::startMonthFor(QStringLiteral("AT")), 9);
    EXPECT_EQ(SchoolYearConfig::startMonthFor(QStringLiteral("CH")), 8);
    // Compares the start months: 8 against 9 shifts the year boundary, while DE and CH both have
    // 8.
    EXPECT_TRUE(SchoolYearConfig::boundaryShifts(QStringLiteral("DE"), QStringLiteral("AT")));
    EXPECT_TRUE(SchoolYearConfig::boundaryShifts(QStringLiteral("AT"), QStringLiteral("CH")));
    EXPECT_FALSE(SchoolYearConfig::boundaryShifts(QStringLiteral("DE"), QStringLiteral("CH")));
    EXPECT_FALSE(SchoolYearConfig::boundaryShifts(QStringLiteral("AT"), QStringLiteral("AT")));
    EXPECT_THROW(SchoolYearConfig::defaultFor(QStringLiteral("2024"), QStringLiteral("DE")), ArgumentError);
}

// For 24/25 the first day must lie from 2024-02-01 to 2025-01-31 and the last day from 2025-02-01
// to 2026-01-31. The second and third rows sit on these limits, and the rows marked false step
// just past them.
TEST(SchoolYearConfigTest, FitsItsLabel)
{
    const struct
    {
        SchoolYearConfig config;
        const char* label;
        bool fits;
    } cases[] = {
        {yearConfig("2024-08-01", "2025-07-31", "2025-01-31"), "24/25", true},
        {yearConfig("2024-02-01", "2026-01-31", "2025-01-31"), "24/25", true},
        {yearConfig("2025-01-31", "2025-02-01", "2025-01-31"), "24/25", true},
        {yearConfig("2025-02-01", "2025-07-31", "2025-03-31"), "24/25", false},  // first day in the next year
        {yearConfig("2024-01-31", "2025-07-31", "2025-01-31"), "24/25", false},  // first day too early
        {yearConfig("2024-02-01", "2025-01-31", "2024-10-31"), "24/25", false},  // last day before 1 February
        {yearConfig("2024-08-01", "2026-02-01", "2025-01-31"), "24/25", false},  // last day too late
        {yearConfig("2025-02-01", "2025-02-01", "2025-02-01"), "24/25", false},  // first day not before last
        {yearConfig("2024-08-01", "2025-07-31", "2025-01-31"), "25/26", false},
        {yearConfig("2024-08-01", "2025-07-31", "2025-01-31"), "Schuljahr", false},
        {yearConfig("2024-08-01", "2025-07-31", "2023-01-31"), "24/25", true},  // the half-year end plays no part
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.config.fitsLabel(QString::fromLatin1(c.label)), c.fits)
            << c.config.span.toString().toStdString() << " " << c.label;
    }
}

TEST(SchoolYearConfigTest, HalfYears)
{
    const SchoolYearConfig year = yearConfig("2024-08-01", "2025-07-31", "2025-01-31");
    EXPECT_EQ(year.semesterOf(day("2025-01-31")), 1);
    EXPECT_EQ(year.semesterOf(day("2025-02-01")), 2);
    // The day is compared with the end of the first half-year and nothing else, so days far
    // outside the span still get a half-year: 1 before it, 2 after it.
    EXPECT_EQ(year.semesterOf(day("2020-01-01")), 1);
    EXPECT_EQ(year.semesterOf(day("2030-01-01")), 2);
    EXPECT_EQ(year.semesterEnd(day("2024-09-01")), day("2025-01-31"));
    EXPECT_EQ(year.semesterEnd(day("2025-03-01")), day("2025-07-31"));
    EXPECT_EQ(year.semesterWindow(1), DaySpan(day("2024-08-01"), day("2025-01-31")));
    EXPECT_EQ(year.semesterWindow(2), DaySpan(day("2025-02-01"), day("2025-07-31")));
    // Zero asks for the whole year.
    EXPECT_EQ(year.semesterWindow(0), year.span);
    EXPECT_EQ(year.clampToWindow(day("2025-08-15")), day("2025-07-31"));
    EXPECT_EQ(year.clampToWindow(day("2024-07-15")), day("2024-08-01"));

    try {
        // The window would run from 2024-08-01 to 2024-07-01, and DaySpan refuses that. A
        // configuration with an unsuitable half-year end can thus exist and fails when the window
        // is asked for.
        yearConfig("2024-08-01", "2025-07-31", "2024-07-01").semesterWindow(1);
        FAIL();
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Keine Tagesspanne: 2024-08-01 > 2024-07-01"));
    }
    // The second half would begin on 2025-08-01, one day after the year ends. The first half of
    // the same configuration still works.
    EXPECT_THROW(yearConfig("2024-08-01", "2025-07-31", "2025-07-31").semesterWindow(2), ArgumentError);
    EXPECT_NO_THROW(yearConfig("2024-08-01", "2025-07-31", "2025-07-31").semesterWindow(1));
}

TEST(SchoolYearConfigTest, WireForm)
{
    const SchoolYearConfig year = yearConfig("2024-08-01", "2025-07-31", "2025-01-31");
    // The key order is fixed when writing. Reading, as shown below, takes the keys in any order
    // and ignores unknown ones.
    EXPECT_EQ(year.toWire(), QStringLiteral(R"({"start":"2024-08-01","end":"2025-07-31","hj1End":"2025-01-31"})"));
    EXPECT_EQ(SchoolYearConfig::fromWire(year.toWire()), year);
    EXPECT_EQ(SchoolYearConfig::fromWire(
                  QStringLiteral(R"({"hj1End":"2025-01-31", "end":"2025-07-31", "start":"2024-08-01", "x":1})")),
              year);

    const struct
    {
        const char* text;
        const char* message;
    } failures[] = {
        {"kein json", "SchoolYearConfig: kein JSON"},
        {"", "SchoolYearConfig: kein JSON"},
        {R"({"start":1e400,"end":"2025-07-31","hj1End":"2025-01-31"})", "SchoolYearConfig: kein JSON"},
        {R"(["2024-08-01"])", "SchoolYearConfig: unlesbares Inneres"},
        {R"({"start":"2024-08-01","end":"2025-07-31"})", "SchoolYearConfig: unlesbares Inneres"},
        {R"({"start":"2024-08-01","end":"2025-07-31","hj1End":20250131})", "SchoolYearConfig: unlesbares Inneres"},
        {R"({"start":"2024-8-01","end":"2025-07-31","hj1End":"2025-01-31"})", "Kein Kalendertag (erwartet YYYY-MM-DD)"},
        {R"({"start":"2025-08-01","end":"2025-07-31","hj1End":"2025-01-31"})",
         "Keine Tagesspanne: 2025-08-01 > 2025-07-31"},
    };
    for (const auto& c : failures) {
        try {
            SchoolYearConfig::fromWire(QString::fromLatin1(c.text));
            FAIL() << c.text;
        } catch (const AppError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message)) << c.text;
        }
    }
    EXPECT_THROW(SchoolYearConfig::fromWire(QStringLiteral("{}")), FormatException);
    EXPECT_THROW(SchoolYearConfig::fromWire(
                     QStringLiteral(R"({"start":"2025-08-01","end":"2025-07-31","hj1End":"2025-01-31"})")),
                 ArgumentError);
}

// The default year of a day, worked out independently of the rules under test.
struct Expected
{
    QString label;
    int semester;
};

// Months from the start month on belong to the year that begins then, earlier months to the one
// before. With start month 8, 2025-01-15 gives start year 2024, label 24/25 and half-year 1;
// 2025-03-01 gives the same label and half-year 2. Padding to two digits turns 2009 into "09/10".
Expected expectedDefault(CalendarDay d, int startMonth)
{
    const int year = int(d.year());
    const int startYear = d.month() >= startMonth ? year : year - 1;
    const int semester = d.month() >= startMonth || d.month() == 1 ? 1 : 2;
    return {QStringLiteral("%1/%2")
                .arg(startYear % 100, 2, 10, QLatin1Char('0'))
                .arg((startYear + 1) % 100, 2, 10, QLatin1Char('0')),
            semester};
}

TEST(SchoolYearConfigSetTest, EveryDayFallsInItsDefaultYearAndHalfYear)
{
    for (const char* country : {"DE", "AT", "CH"}) {
        const SchoolYearConfigSet set = SchoolYearConfigSet::forCountry(QString::fromLatin1(country));
        const int startMonth = QByteArray(country) == "AT" ? 9 : 8;
        // Walks the whole stored range, 36,526 days for each country. ASSERT stops at the first
        // wrong day, so one shifted boundary does not print thousands of failures.
        for (const CalendarDay d : AppConstants::minDbDate().daysUntilInclusive(AppConstants::maxDbDate())) {
            const Expected expected = expectedDefault(d, startMonth);
            const SchoolYear year = set.containing(d);
            ASSERT_EQ(year.label, expected.label) << country << " " << d.toIso().toStdString();
            ASSERT_EQ(year.semesterOf(d), expected.semester) << country << " " << d.toIso().toStdString();
            // Default years follow each other without holidays between them, so each day is also a
            // teaching day.
            ASSERT_TRUE(year.isTeachingDay(d)) << country << " " << d.toIso().toStdString();
        }
    }
}

TEST(SchoolYearConfigSetTest, FirstAndLastDaysOfDefaultYears)
{
    const struct
    {
        const char* country;
        const char* day;
        const char* label;
    } cases[] = {
        {"DE", "2024-07-31", "23/24"}, {"DE", "2024-08-01", "24/25"}, {"AT", "2024-08-31", "23/24"},
        {"AT", "2024-09-01", "24/25"}, {"CH", "2024-07-31", "23/24"}, {"CH", "2024-08-01", "24/25"},
        {"FR", "2024-08-01", "24/25"}, {"DE", "2000-01-01", "99/00"}, {"DE", "2099-12-31", "99/00"},
        {"DE", "2100-01-01", "99/00"}, {"DE", "2009-08-01", "09/10"},
    };
    for (const auto& c : cases) {
        const SchoolYearConfigSet set = SchoolYearConfigSet::forCountry(QString::fromLatin1(c.country));
        EXPECT_EQ(set.labelOf(day(c.day)), QString::fromLatin1(c.label)) << c.country << " " << c.day;
    }
    const SchoolYearConfigSet de = SchoolYearConfigSet::forCountry(QStringLiteral("DE"));
    const SchoolYear year = de.of(QStringLiteral("24/25"));
    // The end of the scope is exclusive: 2025-08-01 is the first day that no longer belongs to
    // 24/25.
    EXPECT_EQ(year.scope, (SchoolYearScope{QStringLiteral("24/25"), day("2024-08-01"), day("2025-08-01")}));
    EXPECT_EQ(year.config, SchoolYearConfig::defaultFor(QStringLiteral("24/25"), QStringLiteral("DE")));
    EXPECT_EQ(de.currentAndNextLabel(day("2025-07-31")),
              (QStringList{QStringLiteral("24/25"), QStringLiteral("25/26")}));
    // The next label passes the turn of the century: 99/00 is followed by 00/01.
    EXPECT_EQ(de.currentAndNextLabel(day("2099-12-31")),
              (QStringList{QStringLiteral("99/00"), QStringLiteral("00/01")}));
    // The whole stored range has a year, also the one that began in 1999.
    EXPECT_EQ(de.containing(AppConstants::minDbDate()).config, yearConfig("1999-08-01", "2000-07-31", "2000-01-31"));
    EXPECT_NO_THROW(de.containing(AppConstants::maxDbDate()));
    EXPECT_EQ(AppConstants::minDbDate(), day("2000-01-01"));
    EXPECT_EQ(AppConstants::maxDbDate(), day("2100-01-01"));
}

TEST(SchoolYearConfigSetTest, StoredYearsMoveTheNeighboursBoundaries)
{
    // 23/24 runs into the default start of 24/25: 24/25 begins the day after.
    const SchoolYearConfigSet late = SchoolYearConfigSet::validated(
        {{QStringLiteral("23/24"), yearConfig("2023-08-15", "2024-08-10", "2024-01-31")}}, QStringLiteral("DE"));
    EXPECT_EQ(late.of(QStringLiteral("24/25")).scope.from, day("2024-08-11"));
    EXPECT_EQ(late.labelOf(day("2024-08-05")), QStringLiteral("23/24"));
    EXPECT_EQ(late.labelOf(day("2024-08-10")), QStringLiteral("23/24"));
    EXPECT_EQ(late.labelOf(day("2024-08-11")), QStringLiteral("24/25"));
    // The stored year starts two weeks later than the default, so the year before keeps the days
    // until then.
    EXPECT_EQ(late.labelOf(day("2023-08-14")), QStringLiteral("22/23"));
    EXPECT_EQ(late.labelOf(day("2023-08-15")), QStringLiteral("23/24"));
    // The configuration of 24/25 stays its default; only its scope starts later.
    EXPECT_EQ(late.of(QStringLiteral("24/25")).config.span.start(), day("2024-08-01"));
    // The day lies in the default teaching span of 24/25 but before its scope. A teaching day has
    // to be in both.
    EXPECT_FALSE(late.of(QStringLiteral("24/25")).isTeachingDay(day("2024-08-05")));
    EXPECT_TRUE(late.containing(day("2024-08-05")).isTeachingDay(day("2024-08-05")));

    // 23/24 ends early: the summer days after it still belong to it.
    const SchoolYearConfigSet early = SchoolYearConfigSet::validated(
        {{QStringLiteral("23/24"), yearConfig("2023-08-01", "2024-07-15", "2024-01-31")}}, QStringLiteral("DE"));
    EXPECT_EQ(early.of(QStringLiteral("24/25")).scope.from, day("2024-08-01"));
    // These days lie after the last teaching day and before the default start of the next year.
    // They count as second half-year of 23/24 but not as teaching days.
    for (const CalendarDay d : day("2024-07-16").daysUntilInclusive(day("2024-07-31"))) {
        const SchoolYear year = early.containing(d);
        EXPECT_EQ(year.label, QStringLiteral("23/24")) << d.toIso().toStdString();
        EXPECT_FALSE(year.isTeachingDay(d));
        EXPECT_EQ(year.semesterOf(d), 2);
    }
    EXPECT_TRUE(early.containing(day("2024-07-15")).isTeachingDay(day("2024-07-15")));

    // A stored year that starts in spring of its own start year takes those days from the year before.
    const SchoolYearConfigSet shifted = SchoolYearConfigSet::validated(
        {{QStringLiteral("24/25"), yearConfig("2024-03-01", "2025-06-30", "2024-10-31")}}, QStringLiteral("AT"));
    // Stops here if the year was rejected, because the set would then use the default and the
    // checks below would fail for a misleading reason.
    ASSERT_TRUE(shifted.rejected().isEmpty());
    EXPECT_EQ(shifted.labelOf(day("2024-02-29")), QStringLiteral("23/24"));
    EXPECT_EQ(shifted.labelOf(day("2024-03-01")), QStringLiteral("24/25"));
    // Teaching ends on 2025-06-30, but the scope runs on until the next year starts, in AT on 1
    // September.
    EXPECT_EQ(shifted.labelOf(day("2025-08-31")), QStringLiteral("24/25"));
    EXPECT_EQ(shifted.labelOf(day("2025-09-01")), QStringLiteral("25/26"));
    EXPECT_EQ(shifted.of(QStringLiteral("23/24")).scope.until, day("2024-03-01"));
    // The stored end of the first half, 2024-10-31, counts here and not the usual 31 January.
    EXPECT_EQ(shifted.containing(day("2024-11-01")).semesterOf(day("2024-11-01")), 2);
}

TEST(SchoolYearConfigSetTest, ScopesOfConsecutiveYearsMeetWithStoredYears)
{
    const SchoolYearConfigSet set = SchoolYearConfigSet::validated(
        {{QStringLiteral("22/23"), yearConfig("2022-09-05", "2023-08-20", "2023-02-03")},
         {QStringLiteral("23/24"), yearConfig("2023-08-15", "2024-08-10", "2024-01-31")},
         {QStringLiteral("25/26"), yearConfig("2025-02-01", "2026-06-30", "2026-01-31")}},
        QStringLiteral("CH"));
    // The end of one scope must be the start of the next, even though the stored 22/23 and 23/24
    // overlap from 15 to 20 August 2023 and 25/26 starts half a year early.
    for (int startYear = 2020; startYear < 2028; ++startYear) {
        const QString label = SchoolYearLabel::labelFromStartYear(startYear);
        const SchoolYear year = set.of(label);
        EXPECT_EQ(year.scope.until, set.of(SchoolYearLabel::labelFromStartYear(startYear + 1)).scope.from) << startYear;
        // A boundary moved by a neighbour may not leave a year empty or reversed.
        EXPECT_LT(year.scope.from, year.scope.until) << startYear;
    }
    for (const CalendarDay d : day("2020-08-01").daysUntilInclusive(day("2027-07-31"))) {
        const SchoolYear year = set.containing(d);
        ASSERT_TRUE(year.contains(d)) << d.toIso().toStdString();
        // Takes the half-year end from the year that was found, so stored and default years are
        // checked by the same rule.
        ASSERT_EQ(year.semesterOf(d), d > year.config.firstHalfEnd ? 2 : 1);
    }
    EXPECT_EQ(set.labelOf(day("2025-01-31")), QStringLiteral("24/25"));
    // The early start of 25/26 cuts the default 24/25 short, so its scope ends with January 2025.
    EXPECT_EQ(set.labelOf(day("2025-02-01")), QStringLiteral("25/26"));
}

// Three entries are refused: 24/25 starts in 2025, 22/23 ends before February 2023, and "kaputt"
// is no label. The good entry between them is kept, so one misfit does not spoil the set.
TEST(SchoolYearConfigSetTest, ValidationSortsMisfitsIntoRejected)
{
    const SchoolYearConfigSet set = SchoolYearConfigSet::validated(
        {{QStringLiteral("24/25"), yearConfig("2025-02-01", "2025-07-31", "2025-03-01")},
         {QStringLiteral("23/24"), yearConfig("2023-08-01", "2024-07-31", "2024-01-31")},
         {QStringLiteral("kaputt"), yearConfig("2023-08-01", "2024-07-31", "2024-01-31")},
         {QStringLiteral("22/23"), yearConfig("2022-02-01", "2023-01-31", "2022-07-31")}},
        QStringLiteral("DE"));
    EXPECT_EQ(set.configs().keys(), QStringList{QStringLiteral("23/24")});
    EXPECT_EQ(set.rejected(),
              (QSet<QString>{QStringLiteral("24/25"), QStringLiteral("kaputt"), QStringLiteral("22/23")}));
    // A rejected year is not missing: the set answers with the country's default for it.
    EXPECT_EQ(set.of(QStringLiteral("24/25")).config,
              SchoolYearConfig::defaultFor(QStringLiteral("24/25"), QStringLiteral("DE")));

    try {
        // Unlike a stored entry, a malformed label passed to of() throws.
        set.of(QStringLiteral("2024/2025x"));
        FAIL();
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Kein Schuljahr-Label (NN/NN)"));
        EXPECT_EQ(error.argumentName(), QStringLiteral("label"));
    }
}

TEST(SchoolYearConfigSetTest, EqualityAndHash)
{
    const QMap<QString, SchoolYearConfig> stored{
        {QStringLiteral("23/24"), yearConfig("2023-08-01", "2024-07-31", "2024-01-31")},
        {QStringLiteral("24/25"), yearConfig("2025-02-01", "2025-07-31", "2025-03-01")}};
    const SchoolYearConfigSet a = SchoolYearConfigSet::validated(stored, QStringLiteral("DE"));
    const SchoolYearConfigSet b = SchoolYearConfigSet::validated(stored, QStringLiteral("DE"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The country takes part in equality because it decides the defaults of the years that are not
    // stored.
    EXPECT_NE(a, SchoolYearConfigSet::validated(stored, QStringLiteral("AT")));
    // The stored 23/24 equals the default of DE and 24/25 is rejected, so both sets give the same
    // years. They still differ, since equality looks at what the set was built from.
    EXPECT_NE(a, SchoolYearConfigSet::forCountry(QStringLiteral("DE")));
    EXPECT_EQ(SchoolYearConfigSet::forCountry(QStringLiteral("CH")),
              SchoolYearConfigSet::validated({}, QStringLiteral("CH")));
}

TEST(SchoolYearTest, TeachingDaysAnchorsAndHolidayWindow)
{
    const SchoolYear year = SchoolYearConfigSet::forCountry(QStringLiteral("DE")).of(QStringLiteral("24/25"));
    // Reaches 28 days before the first day and 56 days after the last: 2024-08-01 goes back to
    // 2024-07-04, and 2025-07-31 forward to 2025-09-25.
    EXPECT_EQ(year.holidayFetchWindow(), DaySpan(day("2024-07-04"), day("2025-09-25")));
    EXPECT_EQ(year.viewAnchor(day("2025-03-03")), day("2025-03-03"));
    // A day outside the year leads to the first day, not to the nearest one: the day after the end
    // goes back to the start, unlike clampToWindow, which would give the last day.
    EXPECT_EQ(year.viewAnchor(day("2025-08-01")), day("2024-08-01"));
    EXPECT_EQ(year.viewAnchor(day("2024-07-31")), day("2024-08-01"));
    EXPECT_TRUE(year.isTeachingDay(day("2025-07-31")));
    EXPECT_FALSE(year.isTeachingDay(day("2025-08-01")));
    EXPECT_EQ(year.scope.toString(),
              QStringLiteral("SchoolYearScope(24/25, 2024-08-01 00:00:00.000Z … 2025-08-01 00:00:00.000Z)"));
    EXPECT_TRUE(year.scope.contains(day("2024-08-01")));
    EXPECT_FALSE(year.scope.contains(day("2025-08-01")));
}

}  // namespace
}  // namespace sorvantik
