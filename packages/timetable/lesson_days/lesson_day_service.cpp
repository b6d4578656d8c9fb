/*
 * Answers on which days a class can have had a lesson by gathering its schedules, its school year
 * and that year's holidays, then leaving the day rule itself to ScheduleCalculationService. The
 * one-off query and the watch both end in mostRecentFor, which expects the schedules to be loaded
 * already. The picker predicate does its own reads, because it tolerates failures that the other
 * two report. Each run holds its own reference to the immutable Parts, so it does not need the
 * service object once it has started.
 */
#include "packages/timetable/lesson_days/lesson_day_service.h"

#include <deque>

namespace sorvantik {

LessonDayService::LessonDayService(std::shared_ptr<IScheduleRepository> schedules,
                                   std::shared_ptr<IClassInventory> classes,
                                   std::shared_ptr<ILessonDayHolidays> holidays,
                                   std::shared_ptr<ISchoolYearBoundsQueries> bounds,
                                   ScheduleCalculationService calculation, std::function<CalendarDay()> today)
    : m_parts(std::make_shared<const Parts>(Parts{std::move(schedules), std::move(classes), std::move(holidays),
                                                  std::move(bounds), calculation, std::move(today)}))
{
}

QCoro::Task<CalendarDay> LessonDayService::mostRecentFor(std::shared_ptr<const Parts> parts, QString classId,
                                                         QList<ScheduleEntity> schedules, CalendarDay today)
{
    const SchoolYearConfigSet configs = co_await parts->bounds->readConfigSet();
    // The year comes from the class, not from today, so a class is judged by the bounds and
    // holidays of its own year.
    const QString label = co_await parts->classes->schoolYearOf(classId);
    YearHolidays holidays{configs.of(label), {}};
    holidays.holidays = co_await parts->holidays->holidaySpans(label);
    // The search only walks back, over at most 30 days, and accepts only teaching days of this
    // year. From an unclamped today long after the year's end it would find nothing.
    const CalendarDay start = holidays.schoolYear.clampToWindow(today);
    co_return parts->calculation.getMostRecentValidLessonDate(start, classId, holidays, schedules);
}

QCoro::Task<CalendarDay> LessonDayService::getMostRecentValidLessonDate(QString classId,
                                                                        std::optional<CalendarDay> today)
{
    const std::shared_ptr<const Parts> parts = m_parts;
    QList<ScheduleEntity> schedules = co_await parts->schedules->getSchedulesForClass(classId);
    // The clock is asked only when the caller gave no day, and only after the schedules have
    // arrived.
    const CalendarDay day = today ? *today : parts->today();
    co_return co_await mostRecentFor(parts, std::move(classId), std::move(schedules), day);
}

Stream<CalendarDay> LessonDayService::watchMostRecentValidLessonDate(QString classId)
{
    const std::shared_ptr<const Parts> parts = m_parts;
    return Stream<CalendarDay>::create([parts, classId](StreamSink<CalendarDay> sink) -> std::function<void()> {
        struct State
        {
            // Lists not computed yet, oldest first. Neither the queue nor the flag has a lock, so
            // the listener and a resumed drain must share one thread.
            std::deque<QList<ScheduleEntity>> pending;
            bool draining = false;
        };
        auto state = std::make_shared<State>();
        // One list after the other: a slow computation never lets an older list overtake a newer one.
        auto drain = [](std::shared_ptr<State> state, StreamSink<CalendarDay> sink, std::shared_ptr<const Parts> parts,
                        QString classId) -> QCoro::Task<void> {
            // Stays true across the co_await below, so a list arriving meanwhile only joins the
            // queue. The lambda takes parameters instead of captures because a coroutine keeps its
            // parameters in its own frame, while captures die with the lambda object.
            state->draining = true;
            while (!state->pending.empty() && sink.isListening()) {
                QList<ScheduleEntity> schedules = std::move(state->pending.front());
                state->pending.pop_front();
                std::optional<CalendarDay> day;
                std::exception_ptr error;
                try {
                    // Today is read when the list's turn comes, and inside the try, so a failing
                    // clock also becomes a stream error.
                    auto computing = mostRecentFor(parts, classId, std::move(schedules), parts->today());
                    day = co_await computing;
                } catch (...) {
                    error = std::current_exception();
                }
                // A failed list sends its error and the loop goes on, so later lists are still
                // computed.
                if (error) {
                    sink.addError(error);
                } else {
                    sink.add(*day);
                }
            }
            state->draining = false;
        };
        auto subscription = std::make_shared<Subscription>(parts->schedules->watchAllSchedulesForClass(classId).listen(
            [state, sink, parts, classId, drain](const QList<ScheduleEntity>& schedules) {
                state->pending.push_back(schedules);
                if (!state->draining) {
                    // Not awaited: it catches every error itself and ends when the queue is empty.
                    auto running = drain(state, sink, parts, classId);
                    (void)running;
                }
            },
            [sink](std::exception_ptr error) { sink.addError(std::move(error)); }, [sink] { sink.close(); }));
        return [subscription] { subscription->cancel(); };
    });
}

QCoro::Task<std::function<bool(CalendarDay)>> LessonDayService::getSelectableLessonDayPredicate(QString classId,
                                                                                                CalendarDay selected)
{
    const std::shared_ptr<const Parts> parts = m_parts;
    // Outside the try below: the fallback year is built from these bounds, so a failure here
    // reaches the caller.
    const SchoolYearConfigSet configs = co_await parts->bounds->readConfigSet();
    const YearHolidays fallback{configs.containing(parts->today()), {}};
    // A date picker still opens when a read fails: without the class's lessons, or without its
    // year's holidays.
    QList<ScheduleEntity> schedules;
    YearHolidays holidays = fallback;
    try {
        // A failure here leaves the list empty and skips the reads below; isValidLessonDay then
        // asks for no lesson on the day. A failure further down keeps the lessons already read.
        schedules = co_await parts->schedules->getSchedulesForClass(classId);
        const QString label = co_await parts->classes->schoolYearOf(classId);
        YearHolidays ofClass{configs.of(label), {}};
        ofClass.holidays = co_await parts->holidays->holidaySpans(label);
        // Replaced only after the last read has succeeded, so the class's year is never used with
        // its holidays missing.
        holidays = std::move(ofClass);
    } catch (...) {
        holidays = fallback;
    }
    co_return parts->calculation.selectableLessonDayPredicate(classId, holidays, schedules, selected);
}

}  // namespace sorvantik
