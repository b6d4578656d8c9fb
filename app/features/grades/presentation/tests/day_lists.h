/*
 * Parses date texts into calendar days, one at a time or as a list that keeps the order given,
 * with duplicates left in.
 */
#pragma once

#include "packages/core/time/calendar_day.h"

#include <QList>
#include <QString>

#include <initializer_list>

namespace sorvantik::test {

// "2024-09-02" as a day.
inline CalendarDay day(const char* text)
{
    return CalendarDay::parse(QString::fromLatin1(text));
}

inline QList<CalendarDay> days(std::initializer_list<const char*> texts)
{
    QList<CalendarDay> list;
    for (const char* text : texts) {
        list.append(day(text));
    }
    return list;
}

}  // namespace sorvantik::test
