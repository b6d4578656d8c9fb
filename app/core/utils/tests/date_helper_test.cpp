/*
 * Checks the German text forms of calendar days and of instants. Calendar days run through a table
 * of expected strings in whatever zone the process has. Instants are written in local time, so
 * their test uses a fixture that sets the process's zone first and puts the old one back
 * afterwards.
 */
#include "app/core/utils/dates/date_helper.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace sorvantik;

namespace {

// Runs the test body in Central European time and restores the zone afterwards.
class BerlinTime : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Value and presence are saved separately, because qgetenv gives an empty array both for
        // an unset variable and for an empty one. Both reads must come before qputenv overwrites
        // the variable.
        m_previous = qgetenv("TZ");
        m_hadPrevious = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library read TZ again; without it a zone it has already loaded could stay in
        // use.
        tzset();
    }
    void TearDown() override
    {
        if (m_hadPrevious) {
            qputenv("TZ", m_previous);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

private:
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

}  // namespace

TEST(DateHelperTest, GermanDateForms)
{
    struct Case
    {
        CalendarDay day;
        const char* date;
        const char* dayMonth;
        const char* dayMonthYear;
    };
    const Case cases[] = {
        {CalendarDay::of(2024, 3, 5), "05.03.2024", "5.3.", "5.3.2024"},
        {CalendarDay::of(2025, 1, 1), "01.01.2025", "1.1.", "1.1.2025"},
        {CalendarDay::of(2026, 12, 31), "31.12.2026", "31.12.", "31.12.2026"},
        // The year is its plain number, never padded to four digits.
        {CalendarDay::of(812, 7, 3), "03.07.812", "3.7.", "3.7.812"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DateHelper::formatDate(c.day), QString::fromLatin1(c.date));
        EXPECT_EQ(DateHelper::formatDayMonth(c.day), QString::fromLatin1(c.dayMonth));
        EXPECT_EQ(DateHelper::formatDayMonthYear(c.day), QString::fromLatin1(c.dayMonthYear));
    }
}

TEST_F(BerlinTime, InstantsAreWrittenInLocalTime)
{
    // In winter Berlin is one hour ahead of UTC, so 23:30 becomes 00:30 and day, month and year
    // all change.
    const Instant newYearsEve = Instant::parseIso(QStringLiteral("2024-12-31T23:30:00Z"));
    EXPECT_EQ(DateHelper::formatInstantDate(newYearsEve), QStringLiteral("01.01.2025"));
    EXPECT_EQ(DateHelper::formatTime(newYearsEve), QStringLiteral("00:30"));
    const Instant winter = Instant::parseIso(QStringLiteral("2024-03-05T08:07:00Z"));
    EXPECT_EQ(DateHelper::formatTime(winter), QStringLiteral("09:07"));
    // July has summer time, two hours ahead: 08:07 becomes 10:07, while the same time in early
    // March gives 09:07.
    EXPECT_EQ(DateHelper::formatTime(Instant::parseIso(QStringLiteral("2024-07-01T08:07:00Z"))),
              QStringLiteral("10:07"));
}
