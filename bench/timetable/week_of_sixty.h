#pragma once

#include "app/features/timetable/timetable_week.h"
#include "packages/core/time/calendar_day.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik::bench {

inline TimetableLesson sixtyWeekLesson(const QString& className, int period, int count,
                                       std::optional<QString> lsType = std::nullopt)
{
    TimetableLesson lesson;
    lesson.className = className;
    lesson.subject = QStringLiteral("Mathe");
    lesson.period = period;
    lesson.periodCount = count;
    lesson.lsType = std::move(lsType);
    SchoolClassEntity schoolClass;
    schoolClass.id = QStringLiteral("id-") + className;
    schoolClass.name = className;
    lesson.schoolClass = schoolClass;
    return lesson;
}

// A week of 60 lessons, 12 a day on ten periods: two doubles, two lessons of other classes at the
// same time, one break supervision; dated from the Monday when one is given.
inline QList<TimetableDayData> weekOfSixty(std::optional<CalendarDay> monday = std::nullopt)
{
    QList<TimetableDayData> days;
    for (int weekday = 1; weekday <= 5; ++weekday) {
        QList<TimetableLesson> lessons;
        // Periods 1–2 and 5–6 as doubles, the rest single: eight tiles.
        lessons.append(sixtyWeekLesson(QStringLiteral("5a"), 1, 2));
        lessons.append(sixtyWeekLesson(QStringLiteral("6a"), 3, 1));
        lessons.append(sixtyWeekLesson(QStringLiteral("7a"), 4, 1));
        lessons.append(sixtyWeekLesson(QStringLiteral("8a"), 5, 2));
        for (int period = 7; period <= 10; ++period) {
            lessons.append(sixtyWeekLesson(QStringLiteral("9a"), period, 1));
        }
        // Two other classes at the same time, and a supervision after period 2.
        lessons.append(sixtyWeekLesson(QStringLiteral("5b"), 1, 1));
        lessons.append(sixtyWeekLesson(QStringLiteral("6b"), 3, 2));
        lessons.append(sixtyWeekLesson(QStringLiteral("7b"), 8, 1));
        lessons.append(sixtyWeekLesson(QStringLiteral("Aufsicht"), 2, 1, QStringLiteral("bs")));
        if (monday) {
            for (TimetableLesson& lesson : lessons) {
                lesson.date = monday->addDays(weekday - 1);
            }
        }
        days.append(TimetableDayData{weekday, lessons, {}, DayBlock::none, std::nullopt});
    }
    return days;
}

}  // namespace sorvantik::bench
