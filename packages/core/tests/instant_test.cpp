/*
 * Checks reading, writing and calculating with moments in time, held to the microsecond. Texts go
 * through tryParseIso or parseIso and are compared as UTC text from toIso, so one table covers
 * both directions. The fixture sets the process time zone to Berlin before each test and restores
 * it afterwards, because texts without a zone and toLocalDay depend on it.
 */
#include "packages/core/app_error.h"
#include "packages/core/time/instant.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace sorvantik {
namespace {

// Texts without a zone are local time: pin the local zone for these tests.
class InstantTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that TearDown can restore the zone for other tests in the same process.
        m_savedTz = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // The C library takes over a changed TZ when tzset() is called, so both the change and the
        // restoring need it.
        tzset();
    }
    void TearDown() override
    {
        // A null array means that TZ was not set before. It is then removed again, since an empty
        // TZ is a setting of its own.
        if (m_savedTz.isNull()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", m_savedTz);
        }
        tzset();
    }

private:
    QByteArray m_savedTz;
};

TEST_F(InstantTest, ParsesIsoTextsWithAndWithoutZone)
{
    struct Case
    {
        const char* text;
        // Expected UTC text, or nullopt if the text must be refused.
        std::optional<const char*> utc;
    };
    // An offset is subtracted to reach UTC: 10:00 at -0130 becomes 11:30. Digits beyond
    // microseconds are cut off, not rounded, so .123456789 becomes .123456. The written form has
    // three decimals when the rest is zero and six otherwise: .5 gives .500, but .000250 stays.
    const std::vector<Case> cases = {
        {"2024-05-01", "2024-05-01T00:00:00.000Z"},  // a bare day is UTC midnight, not local
        {"2024-05-01T10:00:00+02:00", "2024-05-01T08:00:00.000Z"},
        {"2024-05-01T10:00:00Z", "2024-05-01T10:00:00.000Z"},
        {"2024-05-01T10:00:00z", "2024-05-01T10:00:00.000Z"},
        {"2024-05-01T10:00:00 Z", "2024-05-01T10:00:00.000Z"},
        {"2024-05-01T10:00:00-0130", "2024-05-01T11:30:00.000Z"},
        {"2024-05-01T10:00+01", "2024-05-01T09:00:00.000Z"},
        {"20240501T100000Z", "2024-05-01T10:00:00.000Z"},
        {"2024-05-01 10:00:00.123456789Z", "2024-05-01T10:00:00.123456Z"},
        {"2024-05-01T10:00:00,5Z", "2024-05-01T10:00:00.500Z"},
        {"2024-05-01T10Z", "2024-05-01T10:00:00.000Z"},
        {"+002024-05-01T10:00:00Z", "2024-05-01T10:00:00.000Z"},
        // A moment that does not exist is refused, never carried over.
        {"2024-05-01T24:00:00Z", std::nullopt},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-13-01T10:00:00+01:00", std::nullopt},
        {"2024-05-01T10:60Z", std::nullopt},
        {"2024-05-01T10:00:60", std::nullopt},
        {"2024-05-01T10:00:00+24:00", std::nullopt},
        {"2024-05-01T10:00:00+01:60", std::nullopt},
        {"2023-02-29", std::nullopt},
        // The form written here, read without the pattern: fractions of any length.
        {"2024-05-01T10:00:00.5Z", "2024-05-01T10:00:00.500Z"},
        {"2024-05-01T10:00:00.000250Z", "2024-05-01T10:00:00.000250Z"},
        {"2024-05-01T10:00:00.123456789Z", "2024-05-01T10:00:00.123456Z"},
        {"2024-05-01T10:00:00.1234567890123456789012345Z", "2024-05-01T10:00:00.123456Z"},
        {"2024-12-31T23:59:59.999Z", "2024-12-31T23:59:59.999Z"},
        {"2024-12-32T23:59:59.000Z", std::nullopt},
        {"2024-12-31T23:59:60.000Z", std::nullopt},
        {"2024-12-31T24:00:00.000Z", std::nullopt},
        {"2024-05-01T10:00:00.Z", std::nullopt},
        {"2024-05-01T10:00:00.1a3Z", std::nullopt},
        {"2024-05-01T10:0x:00.000Z", std::nullopt},
        // No zone: local time of the device (Berlin: +02:00 in summer, +01:00 in winter).
        {"2024-05-01T10:00:00", "2024-05-01T08:00:00.000Z"},
        {"2024-01-15T10:00:00.250", "2024-01-15T09:00:00.250Z"},
        {"2024-05-01T", std::nullopt},
        {"2024-05-01T1:00", std::nullopt},
        {"2024-05-01Z", std::nullopt},
        {"heute", std::nullopt},
        {" 2024-05-01T10:00:00Z", std::nullopt},
        {"2024-05-01T10:00:00Z\n", std::nullopt},  // nothing may follow, not even a line break
        {"2024-05-01T10:00\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto instant = Instant::tryParseIso(QString::fromUtf8(c.text));
        // Covers wrongly accepted and wrongly refused texts alike, and stops before the optional
        // is read.
        ASSERT_EQ(instant.has_value(), c.utc.has_value());
        if (instant) {
            EXPECT_EQ(instant->toIso(), QString::fromUtf8(*c.utc));
        }
    }
}

TEST_F(InstantTest, ParseIsoRefusesWithItsMessage)
{
    try {
        Instant::parseIso(QStringLiteral("gestern"));
        FAIL() << "no exception";
    } catch (const FormatException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Kein Zeitpunkt (erwartet ISO-8601)"));
        // The message does not quote the refused text; the exception carries it separately.
        EXPECT_EQ(e.source(), QStringLiteral("gestern"));
    }
}

TEST_F(InstantTest, ConstructorsAndIsoText)
{
    // With a date alone, utc() means noon, unlike a parsed bare day, which means midnight.
    EXPECT_EQ(Instant::utc(2024, 5, 1).toIso(), QStringLiteral("2024-05-01T12:00:00.000Z"));
    // Here a month past 12 is carried into the next year, while the parser refuses it.
    EXPECT_EQ(Instant::utc(2024, 13, 1).toIso(), QStringLiteral("2025-01-01T12:00:00.000Z"));
    EXPECT_EQ(Instant::epoch().toIso(), QStringLiteral("1970-01-01T00:00:00.000Z"));
    EXPECT_EQ(Instant::epoch().epochMicros(), 0);
    EXPECT_EQ(Instant::fromEpochMicros(-1).toIso(), QStringLiteral("1969-12-31T23:59:59.999999Z"));
    EXPECT_EQ(Instant::fromEpochMillis(1714557600000).toIso(), QStringLiteral("2024-05-01T10:00:00.000Z"));
    // Converting to coarser units rounds down: one microsecond before the epoch lies in
    // millisecond -1 and second -1. Cutting off towards zero would give 0 and put it after the
    // epoch.
    EXPECT_EQ(Instant::fromEpochMicros(-1).epochMillis(), -1);
    EXPECT_EQ(Instant::fromEpochMicros(-1).epochSeconds(), -1);

    const QDateTime berlin(QDate(2024, 5, 1), QTime(10, 0), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(Instant::fromDateTime(berlin).toIso(), QStringLiteral("2024-05-01T08:00:00.000Z"));
    EXPECT_EQ(Instant::utc(2024, 5, 1).toDateTime().toString(Qt::ISODate), QStringLiteral("2024-05-01T12:00:00Z"));
}

TEST_F(InstantTest, FromEpochMillisRefusesValuesOutOfRange)
{
    // The limit is 100,000,000 days of 86,400,000 ms on either side of the epoch. Both limits are
    // allowed, and one millisecond more is refused.
    EXPECT_NO_THROW(Instant::fromEpochMillis(8'640'000'000'000'000));
    EXPECT_NO_THROW(Instant::fromEpochMillis(-8'640'000'000'000'000));
    EXPECT_THROW(Instant::fromEpochMillis(8'640'000'000'000'001), ArgumentError);
    EXPECT_THROW(Instant::fromEpochMillis(-8'640'000'000'000'001), ArgumentError);
}

TEST_F(InstantTest, ArithmeticAndOrder)
{
    using namespace std::chrono_literals;
    const auto noon = Instant::utc(2024, 5, 1);
    EXPECT_EQ(noon.plus(90min).toIso(), QStringLiteral("2024-05-01T13:30:00.000Z"));
    EXPECT_EQ(noon.minus(std::chrono::hours(13)).toIso(), QStringLiteral("2024-04-30T23:00:00.000Z"));
    EXPECT_EQ(noon.plus(1us).toIso(), QStringLiteral("2024-05-01T12:00:00.000001Z"));
    EXPECT_TRUE(noon.isBefore(noon.plus(1us)));
    EXPECT_TRUE(noon.plus(1us) > noon);
    // The difference comes back in microseconds, whatever unit was added.
    EXPECT_EQ(noon.plus(1s).since(noon), std::chrono::microseconds(1'000'000));
}

TEST_F(InstantTest, LocalDayFollowsTheDeviceZone)
{
    // 22:30 UTC on 1 May is already 2 May in Berlin; UTC still says 1 May.
    const auto lateEvening = Instant::parseIso(QStringLiteral("2024-05-01T22:30:00Z"));
    EXPECT_EQ(lateEvening.toLocalDay(), CalendarDay::of(2024, 5, 2));
    EXPECT_EQ(lateEvening.toUtcDay(), CalendarDay::of(2024, 5, 1));
}

TEST_F(InstantTest, LocalTimesOutsideTheCommonEraAreReadAndNeverCarriedOver)
{
    // Local time of those days may have an odd offset; it stays well below half a day.
    EXPECT_EQ(Instant::parseIso(QStringLiteral("0000-01-01T12:00:00")).toUtcDay(), CalendarDay::of(0, 1, 1));
    // Month 0 and day 0 are refused, not turned into a date in the year before.
    EXPECT_EQ(Instant::tryParseIso(QStringLiteral("0000-00-00 12:00:00")), std::nullopt);
    // Year 0 exists and is a leap year in this calendar, so 29 February is valid.
    EXPECT_EQ(Instant::parseIso(QStringLiteral("0000-02-29T12:00:00Z")).toUtcDay(), CalendarDay::of(0, 2, 29));
    EXPECT_EQ(Instant::parseIso(QStringLiteral("-0044-03-15T12:00")).toUtcDay(), CalendarDay::of(-44, 3, 15));
    EXPECT_EQ(Instant::parseIso(QStringLiteral("0000-06-01T12:00:00Z")).toLocalDay(), CalendarDay::of(0, 6, 1));
}

TEST_F(InstantTest, NowIsCloseToTheSystemClock)
{
    // Must be read before now(), or the first comparison could fail. The five seconds leave room
    // for a slow machine.
    const auto before = QDateTime::currentMSecsSinceEpoch();
    const auto now = Instant::now().epochMillis();
    EXPECT_LE(before, now);
    EXPECT_LE(now - before, 5000);
}

}  // namespace
}  // namespace sorvantik
