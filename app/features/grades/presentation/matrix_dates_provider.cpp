/*
 * Provides the lesson days of a class by watching the sources they depend on, joining them and
 * passing their values to a worker. While a source has nothing to deliver the result is a pending
 * stream, and a failed source becomes an error stream. Once all values are there, the recorded
 * days are gathered and the combined input is computed when the stream is listened to.
 */
#include "app/features/grades/presentation/matrix_dates_provider.h"

#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/timetable/providers.h"
#include "app/core/utils/async_join.h"
#include "app/core/utils/pending_stream.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/grades/data/worker_decode.h"
#include "app/features/grades/presentation/matrix_date_calculator.h"
#include "app/features/grades/providers.h"
#include "app/features/students/providers.h"
#include "packages/class_register/students/student_day_read_model.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

using Days = QList<CalendarDay>;

Stream<Days> failedDays(std::exception_ptr error)
{
    return Stream<Days>::create([error](StreamSink<Days> sink) -> std::function<void()> {
        sink.addError(error);
        return {};
    });
}

// Takes its arguments by value because the coroutine goes on after the callback that started it
// has returned; references would dangle.
QCoro::Task<void> combineOnWorker(MatrixDateInput input, StreamSink<Days> sink)
{
    try {
        auto combining = decodeInWorker(&MatrixDateCalculator::calculate, std::move(input));
        const Days days = co_await std::move(combining);
        sink.add(days);
    } catch (...) {
        // Passes the failure to the listener, who would otherwise wait for days that never come.
        sink.addError(std::current_exception());
    }
}

// The input's combination, computed on a worker once listened to; a listener gone by then hears
// nothing.
Stream<Days> combinedDays(MatrixDateInput input)
{
    return Stream<Days>::create([input](StreamSink<Days> sink) -> std::function<void()> {
        detach(combineOnWorker(input, sink), LogArea::ui, QStringLiteral("Unterrichtstage berechnen"));
        return {};
    });
}

// Grade days (an assessment grade carries its assessment's date) and days with visible content.
QList<CalendarDay> recordedDays(const QList<GradeUIModel>& grades, const QList<StudentEventUIModel>& markers,
                                const QList<DailyStudentStatusEntity>& statuses)
{
    // A day is added once per grade and once per pupil with visible content. The repeats can stay,
    // as the calculator turns them into a single flag.
    QList<CalendarDay> days;
    days.reserve(grades.size());
    for (const GradeUIModel& grade : grades) {
        days.append(grade.entity().date);
    }
    for (const auto& [studentId, studentDays] : StudentDayReadModel::composeByStudent(markers, statuses)) {
        for (const auto& [day, model] : studentDays) {
            if (model.hasVisibleDayContent()) {
                days.append(day);
            }
        }
    }
    return days;
}

}  // namespace

const Family<StreamProvider<Days>, MatrixDatesKey> matrixDatesProvider(
    QStringLiteral("matrixDatesProvider"),
    [](Ref& ref, const MatrixDatesKey& key) -> Stream<Days> {
        // A label that is no school-year label throws here and becomes the provider's error.
        const DaySpan span = ref.watch(schoolYearConfigProvider).of(key.schoolYear).config.span;
        // All sources are watched before any of them is checked, so a change in each one counts
        // even when the gate below returns early.
        const AsyncValue<QList<ScheduleEntity>> schedules = ref.watch(schedulesForClassProvider(key.classId));
        const AsyncValue<QList<HolidayEntity>> holidays = ref.watch(holidaysForYearProvider(key.schoolYear));
        const AsyncValue<QList<GradeUIModel>> grades = ref.watch(gradesForClassProvider(key.classId));
        const AsyncValue<QList<DailyStudentStatusEntity>> statuses = ref.watch(statusesForClassProvider(key.classId));
        const AsyncValue<QList<StudentEventUIModel>> markers = ref.watch(eventsForClassProvider(key.classId));
        // The span is part of the key, so another school year asks for its own set of imported
        // days.
        const AsyncValue<Days> imported =
            ref.watch(untisDistinctDatesProvider(UntisDistinctDatesKey{key.classId, span}));
        // A held gate means at least one source has no usable value, which ends in the error or in
        // waiting. Past this block requireValue can be called on all of them.
        if (const std::optional<AsyncValue<std::monostate>> held = joinAsyncGate(
                {gate(schedules), gate(holidays), gate(grades), gate(statuses), gate(markers), gate(imported)})) {
            return held->hasError() ? failedDays(held->error()) : pendingStream<Days>();
        }
        // recordedDays runs right here in the builder; only the combination of the days is left to
        // the worker.
        MatrixDateInput input{schedules.requireValue(), holidays.requireValue(),
                              recordedDays(grades.requireValue(), markers.requireValue(), statuses.requireValue()),
                              imported.requireValue(), span};
        return combinedDays(std::move(input));
    },
    Lifetime::autoDispose);

}  // namespace sorvantik
