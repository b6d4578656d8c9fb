// The week model of the timetable: placing, merging and laying out one school week of 60 lessons
// (40 own lessons from 30 series, of them 10 double periods; 30 imported periods that join into 20
// tiles; 5 day-row entries; a year of holidays) beside a floor that only copies the same records
// into tiles; and the current slot as the minute clock asks for it.
#include "app/features/timetable/current_slot.h"
#include "app/features/timetable/live_lessons_provider.h"
#include "app/features/timetable/timetable_week_provider.h"

#include "app/features/timetable/tests/timetable_week_fixtures.h"

#include "ten_periods.h"

#include <benchmark/benchmark.h>

namespace sorvantik {
namespace {

const CalendarDay kMonday = CalendarDay::of(2024, 1, 15);

using bench::tenPeriods;

// Twelve holidays across 23/24, none in the measured week.
QList<DaySpan> yearOfHolidays()
{
    QList<DaySpan> spans;
    for (int month = 0; month < 12; ++month) {
        const CalendarDay first = CalendarDay::of(2023, 8 + month, 3);
        spans.append(DaySpan(first, first.addDays(month % 3 == 0 ? 10 : 1)));
    }
    return spans;
}

class WeekFixture
{
public:
    WeekFixture()
        : units(tenPeriods())
        , configs(test::germanYears())
        , holidays(test::holidaysOf(configs, "23/24", yearOfHolidays()))
    {
        for (int c = 0; c < 12; ++c) {
            classes.append(test::weekClass(qPrintable(QStringLiteral("c%1").arg(c)),
                                           qPrintable(QStringLiteral("%1a").arg(5 + c)), QStringLiteral("Mathe")));
        }
        // 30 weekly series, six a day: four single periods and two double ones = 8 periods a day.
        for (int i = 0; i < 30; ++i) {
            const int weekday = 1 + i / 6;
            const int slot = i % 6;
            ScheduleEntity schedule =
                test::weekSchedule("s", "", kMonday.addDays(weekday - 1), 1 + slot, slot < 4 ? 1 : 2);
            schedule.id = QStringLiteral("s%1").arg(i);
            schedule.classId = classes.at(i % 6).id;
            if (slot >= 4) {
                schedule.period = 5 + (slot - 4) * 2;
            }
            schedules.append(schedule);
        }
        const DaySlots slots = DaySlots::of(*units);
        // Six imported periods a day for other classes: two double periods and two singles (4 tiles).
        for (int weekday = 1; weekday <= 5; ++weekday) {
            const CalendarDay day = kMonday.addDays(weekday - 1);
            for (int k = 0; k < 6; ++k) {
                const int period = 1 + k;
                const LessonSlot slot = *slots.slotFor(period);
                UntisLessonEntity record;
                record.id = QStringLiteral("u%1-%2").arg(weekday).arg(k);
                record.date = day;
                record.timeSpan = ClockSpan(slot.start, slot.end);
                record.lsType = QStringLiteral("bu");
                // Periods 1+2 and 3+4 belong together; 5 and 6 are lessons of their own.
                const int lesson = k < 4 ? k / 2 : k - 2;
                record.classId = classes.at(6 + lesson).id;
                record.className = QStringLiteral("U%1").arg(lesson);
                record.subjectName = QStringLiteral("Deutsch");
                record.roomName = QStringLiteral("R%1").arg(k);
                record.untisClassId = 100 + lesson;
                record.untisSubjectId = 7;
                records.append(record);
            }
            UntisLessonEntity entry;
            entry.id = QStringLiteral("e%1").arg(weekday);
            entry.date = day;
            entry.timeSpan = ClockSpan(ClockTime::of(16, 5), ClockTime::of(17, 0));
            entry.className = QStringLiteral("AG");
            records.append(entry);
        }
    }

    TimetableWeek assemble() const
    {
        const LiveLessons live = deriveLiveLessons(records, classes, units);
        return assembleTimetableWeek(TimetableWeekInputs{kMonday, QStringLiteral("23/24"), classes, schedules, live,
                                                         units, holidays, configs, false});
    }

    // The floor: every record copied into a tile of its day, nothing placed, merged or checked.
    QList<QList<TimetableLesson>> copyOnly() const
    {
        QList<QList<TimetableLesson>> days(5);
        for (const ScheduleEntity& schedule : schedules) {
            TimetableLesson lesson;
            lesson.className = schedule.classId;
            lesson.period = schedule.period;
            lesson.periodCount = schedule.duration;
            lesson.classId = schedule.classId;
            lesson.schedule = schedule;
            days[schedule.dayOfWeek - 1].append(std::move(lesson));
        }
        for (const UntisLessonEntity& record : records) {
            TimetableLesson lesson;
            lesson.className = record.className.value_or(QString());
            lesson.subject = record.subjectName.value_or(QString());
            lesson.isCancelled = record.isCancelled;
            lesson.lsType = record.lsType;
            lesson.roomName = record.roomName;
            lesson.date = record.date;
            lesson.source = LessonSource::untis;
            lesson.untisClassId = record.untisClassId;
            days[record.date.weekday() - 1].append(std::move(lesson));
        }
        return days;
    }

    TimegridUnitList units;
    SchoolYearConfigSet configs;
    Holidays holidays;
    QList<SchoolClassEntity> classes;
    QList<ScheduleEntity> schedules;
    QList<UntisLessonEntity> records;
};

void BM_Week_raw(benchmark::State& state)
{
    const WeekFixture fixture;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.copyOnly());
    }
}

void BM_Week_ours(benchmark::State& state)
{
    const WeekFixture fixture;
    const TimetableWeek week = fixture.assemble();
    int own = 0;
    int imported = 0;
    int entries = 0;
    for (const TimetableDayData& day : week.days) {
        for (const TimetableLesson& lesson : day.lessons) {
            (lesson.source == LessonSource::manual ? own : imported) += lesson.periodCount;
        }
        entries += int(day.dayEntries.size());
    }
    if (own != 40 || imported != 30 || entries != 5) {
        state.SkipWithError("the week is not the one described");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.assemble());
    }
}

// One minute tick: the slot of now among Wednesday's lessons, walking through the school day.
void BM_CurrentSlotPerTick(benchmark::State& state)
{
    const WeekFixture fixture;
    const TimetableWeek week = fixture.assemble();
    const QList<TimetableLesson>& lessons = week.days.at(2).lessons;
    const DaySlots& slots = week.slotsFor(3);
    int minute = 7 * 60;
    for (auto _ : state) {
        benchmark::DoNotOptimize(deriveCurrentSlot(lessons, ClockTime::fromMinutes(minute), slots));
        minute = minute >= 16 * 60 ? 7 * 60 : minute + 1;
    }
}

BENCHMARK(BM_Week_raw)->Name("WeekOfSixtyLessons/raw")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Week_ours)->Name("WeekOfSixtyLessons/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurrentSlotPerTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvantik
