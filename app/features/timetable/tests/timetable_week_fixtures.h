/*
 * Small builders for the timetable tests: days, times, classes, schedules, imported tiles, grids,
 * holidays and a quiet week. They fill in what a test seldom cares about, and they agree with each
 * other: class, holidays and week use the school year 23/24 unless told otherwise. Grids go
 * through weekGrid(), and the quiet week through the same assembly function that takes the real
 * inputs. WeekTestState stands in where a test wants to change a watched value by hand.
 */
#pragma once

#include "app/features/timetable/timetable_lesson_ui_model.h"
#include "app/features/timetable/timetable_week.h"
#include "app/features/timetable/timetable_week_provider.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/time/clock_time.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/holidays/holidays.h"
#include "packages/injection/notifier.h"
#include "packages/timetable/schedule_entity.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace sorvantik::test {

inline CalendarDay weekDay(const char* iso)
{
    return CalendarDay::parse(QString::fromLatin1(iso));
}

// The parse result is dereferenced unchecked, so the text must be a valid time such as 08:45.
inline ClockTime weekTime(const char* text)
{
    return *ClockTime::tryParse(QString::fromLatin1(text));
}

// Without a subject the optional stays empty, and an own lesson built from the class then has an
// empty subject text.
inline SchoolClassEntity weekClass(const char* id, const char* name, std::optional<QString> subject = std::nullopt,
                                   const char* year = "23/24")
{
    SchoolClassEntity schoolClass;
    schoolClass.id = QString::fromLatin1(id);
    schoolClass.name = QString::fromLatin1(name);
    schoolClass.subject = std::move(subject);
    schoolClass.schoolYear = QString::fromLatin1(year);
    schoolClass.examGradingSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
    schoolClass.participationSystem = GradingSystemRegistry::fromId(QStringLiteral("fuenf_stufen"));
    return schoolClass;
}

// A weekly lesson on the weekday, or with single set a single lesson on that very day.
inline ScheduleEntity weekSchedule(const char* id, const char* classId, CalendarDay day, int period, int duration,
                                   bool single = false)
{
    ScheduleEntity schedule;
    schedule.id = QString::fromLatin1(id);
    schedule.classId = QString::fromLatin1(classId);
    // The weekday comes from the day; for a weekly lesson the date itself is not kept.
    schedule.dayOfWeek = day.weekday();
    schedule.period = period;
    schedule.duration = duration;
    // The flag also changes how the lesson meets imported ones: a single lesson is not hidden by
    // an overlapping import of its class, a weekly one is.
    schedule.isManualOverride = single;
    if (single) {
        // First and last day are the same, which limits the lesson to that date.
        schedule.validity = DaySpan(day, day);
    }
    return schedule;
}

// An imported tile on the day, linked to the class when one is given.
inline TimetableLesson weekImported(CalendarDay day, int period, int count = 1,
                                    const std::optional<SchoolClassEntity>& schoolClass = std::nullopt)
{
    TimetableLesson lesson;
    lesson.className = schoolClass ? schoolClass->name : QStringLiteral("7b");
    lesson.subject = QStringLiteral("Physik");
    lesson.period = period;
    lesson.periodCount = count;
    lesson.date = day;
    lesson.source = LessonSource::untis;
    lesson.untisClassId = 11;
    lesson.untisSubjectId = 22;
    // The link that linkedClassId() reads. Without it, tiles are matched by className and subject,
    // which are fixed here to 7b and Physik.
    lesson.schoolClass = schoolClass;
    return lesson;
}

// Periods as (start, end) pairs from period 1, as they would be stored.
inline TimegridUnitList weekGrid(const std::vector<std::pair<const char*, const char*>>& periods, int first = 1)
{
    // Numbers follow the order of the pairs: with first = 3, two pairs become periods 3 and 4. The
    // times are not checked for order or overlap.
    std::vector<TimegridUnitEntity> units;
    int period = first;
    for (const auto& [start, end] : periods) {
        units.push_back(TimegridUnitEntity{period++, weekTime(start), weekTime(end), Instant::epoch()});
    }
    return makeTimegridUnitList(std::move(units));
}

// Eight periods with breaks after 2 (09:30–09:50), 4 and 6: 08:00 to 15:00.
inline TimegridUnitList schoolDayGrid()
{
    // Periods last 45 minutes and breaks 20, so 10:05 lies in period 3 and 09:40 in the break
    // before it.
    return weekGrid({{"08:00", "08:45"},
                     {"08:45", "09:30"},
                     {"09:50", "10:35"},
                     {"10:35", "11:20"},
                     {"11:40", "12:25"},
                     {"12:25", "13:10"},
                     {"13:30", "14:15"},
                     {"14:15", "15:00"}});
}

// The school day with two later periods, 15:00 to 16:30.
inline TimegridUnitList lateSchoolDayGrid()
{
    // Repeats the eight periods of schoolDayGrid() unchanged, so tests can compare the two grids
    // and see only periods 9 and 10 differ.
    return weekGrid({{"08:00", "08:45"},
                     {"08:45", "09:30"},
                     {"09:50", "10:35"},
                     {"10:35", "11:20"},
                     {"11:40", "12:25"},
                     {"12:25", "13:10"},
                     {"13:30", "14:15"},
                     {"14:15", "15:00"},
                     {"15:00", "15:45"},
                     {"15:45", "16:30"}});
}

inline SchoolYearConfigSet germanYears()
{
    return SchoolYearConfigSet::forCountry(QStringLiteral("DE"));
}

// Each span becomes one holiday, with ids h1, h2 and so on in the order given; without spans the
// year has no holidays.
inline Holidays holidaysOf(const SchoolYearConfigSet& configs, const char* label, const QList<DaySpan>& spans = {})
{
    Holidays holidays{configs.of(QString::fromLatin1(label)), {}};
    int n = 0;
    for (const DaySpan& span : spans) {
        const QString id = QStringLiteral("h%1").arg(++n);
        holidays.holidays.append(HolidayEntity{id, QStringLiteral("Ferien"), span, QString::fromLatin1(label)});
    }
    return holidays;
}

// A week without lessons on the given grid, viewed as 23/24.
inline TimetableWeek quietWeek(CalendarDay monday, bool refreshing = false)
{
    const SchoolYearConfigSet configs = germanYears();
    // Classes, schedules and live lessons are empty. Holidays and configuration come from the same
    // set, so labels and year ranges match.
    return assembleTimetableWeek(TimetableWeekInputs{monday,
                                                     QStringLiteral("23/24"),
                                                     {},
                                                     {},
                                                     {},
                                                     schoolDayGrid(),
                                                     holidaysOf(configs, "23/24"),
                                                     configs,
                                                     refreshing});
}

// A test's own state: set() hands a new value to whatever watches it.
template<typename T>
class WeekTestState final : public Notifier<T>
{
public:
    explicit WeekTestState(T initial)
        : m_initial(std::move(initial))
    {
    }
    // Returns the initial value on a rebuild as well: set() changes the notifier's state but not
    // m_initial.
    T build(Ref&) override { return m_initial; }
    // The base depends on T, so setState() is only found through this.
    void set(T value) { this->setState(std::move(value)); }

private:
    T m_initial;
};

}  // namespace sorvantik::test
