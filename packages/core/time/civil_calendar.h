#pragma once

#include <cstdint>

// Day counts of the proleptic Gregorian calendar (after H. Hinnant's civil-date algorithms),
// shared by the day and instant values.
namespace sorvantik::civil {

struct Date
{
    int64_t year;
    int month;  // 1..12
    int day;    // 1..31
};

constexpr int64_t floorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr int64_t floorMod(int64_t a, int64_t b)
{
    return a - floorDiv(a, b) * b;
}

// The Julian day number of 1970-01-01. QDate counts Julian days without a gap, while its year
// field skips 0 (year -1 is 1 BC), so dates cross to QDate through this number.
constexpr int64_t kJulianDayOfEpoch = 2'440'588;

// Days since 1970-01-01 of a valid date.
constexpr int64_t daysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2 ? 1 : 0;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr Date civilFromDays(int64_t z)
{
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return Date{yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

constexpr bool isLeapYear(int64_t year)
{
    return floorMod(year, 4) == 0 && (floorMod(year, 100) != 0 || floorMod(year, 400) == 0);
}

// Whether the date exists: a month from 1 to 12 and a day that month has. Text read from outside
// is checked with it, so that "2024-13-01" is refused instead of carried over to January.
constexpr bool isValidDate(int64_t year, int64_t month, int64_t day)
{
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return day <= kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

// Days since 1970-01-01 with month and day carried over like the calendar counts on.
constexpr int64_t daysFromCarried(int64_t year, int64_t month, int64_t day)
{
    const int64_t y = year + floorDiv(month - 1, 12);
    const int m = static_cast<int>(floorMod(month - 1, 12) + 1);
    return daysFromCivil(y, m, 1) + (day - 1);
}

// Writes `value` (not negative) in decimal, zero-padded to at least `width` digits; gives the end.
constexpr char16_t* writePadded(char16_t* out, int64_t value, int width)
{
    char16_t digits[20] = {};
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = count; i < width; ++i) {
        *out++ = u'0';
    }
    while (count > 0) {
        *out++ = digits[--count];
    }
    return out;
}

// Writes the day `epochDays` as "YYYY-MM-DD" ("-" before a year below 0); gives the end. Needs room
// for 27 characters.
constexpr char16_t* writeIsoDay(char16_t* out, int64_t epochDays)
{
    const Date date = civilFromDays(epochDays);
    if (date.year < 0) {
        *out++ = u'-';
    }
    out = writePadded(out, date.year < 0 ? -date.year : date.year, 4);
    *out++ = u'-';
    out = writePadded(out, date.month, 2);
    *out++ = u'-';
    return writePadded(out, date.day, 2);
}

}  // namespace sorvantik::civil
