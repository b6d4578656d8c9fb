#pragma once

#include <QDate>
#include <QString>

#include <compare>
#include <cstdint>
#include <iterator>
#include <optional>

class QDateTime;

namespace sorvantik {

class CalendarDayRange;

// A date of the proleptic Gregorian calendar without time of day. Held as a count of days since
// 1970-01-01 (the UTC midnight of the date), so days compare and subtract exactly.
class CalendarDay
{
public:
    // Out-of-range months and days carry over as the calendar counts on (month 13 is January of
    // the next year, day 0 the last day of the previous month, negative values count back).
    static CalendarDay of(int64_t year, int64_t month, int64_t day);
    // Exactly "YYYY-MM-DD" naming a day that exists: "2023-02-29" and "2024-13-01" give none.
    static std::optional<CalendarDay> tryParse(const QString& text);
    // Throws FormatException "Kein Kalendertag (erwartet YYYY-MM-DD)".
    static CalendarDay parse(const QString& text);
    // The value's own year, month and day fields (local for a local value, UTC for a UTC one).
    static CalendarDay fromDateTime(const QDateTime& dateTime);
    static CalendarDay fromDate(const QDate& date);
    static CalendarDay fromEpochDays(int64_t days) { return CalendarDay(days); }

    int64_t year() const;
    int month() const;
    int day() const;
    // 1 = Monday to 7 = Sunday.
    int weekday() const;
    int64_t epochDays() const noexcept { return m_days; }
    QDate toDate() const;

    // "YYYY-MM-DD", the year padded to at least four digits.
    QString toIso() const;

    CalendarDay addDays(int64_t n) const { return CalendarDay(m_days + n); }
    CalendarDay addWeeks(int64_t n) const { return addDays(7 * n); }
    CalendarDay next() const { return addDays(1); }
    CalendarDay previous() const { return addDays(-1); }
    CalendarDay startOfWeek() const { return addDays(1 - weekday()); }

    int64_t daysUntil(CalendarDay other) const noexcept { return other.m_days - m_days; }
    // This day to other, both included, ascending; empty when this day is after other.
    CalendarDayRange daysUntilInclusive(CalendarDay other) const;
    bool isBetween(CalendarDay from, CalendarDay to) const noexcept { return from <= *this && *this <= to; }
    bool isBefore(CalendarDay other) const noexcept { return *this < other; }
    bool isAfter(CalendarDay other) const noexcept { return *this > other; }

    friend auto operator<=>(const CalendarDay&, const CalendarDay&) = default;

private:
    explicit CalendarDay(int64_t days)
        : m_days(days)
    {
    }
    int64_t m_days = 0;
};

// The days of a closed range, produced one by one as the loop advances.
class CalendarDayRange
{
public:
    class iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CalendarDay;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = CalendarDay;

        iterator() = default;
        explicit iterator(int64_t days)
            : m_days(days)
        {
        }
        CalendarDay operator*() const { return CalendarDay::fromEpochDays(m_days); }
        iterator& operator++()
        {
            ++m_days;
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            ++m_days;
            return before;
        }
        friend bool operator==(const iterator&, const iterator&) = default;

    private:
        int64_t m_days = 0;
    };

    CalendarDayRange(CalendarDay first, CalendarDay last)
        : m_begin(first.epochDays())
        , m_end(first <= last ? last.epochDays() + 1 : first.epochDays())
    {
    }
    iterator begin() const { return iterator(m_begin); }
    iterator end() const { return iterator(m_end); }
    bool empty() const { return m_begin == m_end; }
    int64_t size() const { return m_end - m_begin; }

private:
    int64_t m_begin;
    int64_t m_end;
};

inline CalendarDayRange CalendarDay::daysUntilInclusive(CalendarDay other) const
{
    return CalendarDayRange(*this, other);
}

}  // namespace sorvantik
