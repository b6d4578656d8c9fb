// The lesson dialogs' and the time-grid editor's work per input: the move dialog's recompute when
// the weekday changes (the period options and the clamp, the span options of the new place over a
// class of 30 series, the chooser's chips and the length corrected after the frame), and one
// keystroke of the editor over 18 rows (the rows checked, the form's rows compared and changed).
#include "app/core/router/router_providers.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "app/core/timetable/providers.h"
#include "app/features/timetable/presentation/dialogs/move_series_dialog.h"
#include "app/features/timetable/presentation/timegrid_editor/timegrid_editor_content.h"
#include "packages/injection/container.h"
#include "packages/timetable/tests/timetable_test_support.h"

#include <benchmark/benchmark.h>

namespace sorvantik {
namespace {

constexpr int kSeries = 30;
constexpr int kRows = 18;

// The class's lessons, always delivered at once.
class ClassOfThirty final : public ITimetableQueries
{
public:
    ClassOfThirty()
    {
        const DaySpan year(CalendarDay::of(2025, 8, 1), CalendarDay::of(2026, 7, 31));
        QList<ScheduleEntity> lessons;
        for (int i = 0; i < kSeries; ++i) {
            lessons.append(test::lesson("s", 1 + i % 5, 1 + (i / 5) % 8, 1, 1 + i % 2, year));
            lessons.last().id = QStringLiteral("s") + QString::number(i);
        }
        m_lessons.add(lessons);
    }
    Stream<QList<ScheduleEntity>> watchSchedulesForWeek(CalendarDay, QString) override { return m_lessons.stream(); }
    QCoro::Task<QList<ScheduleEntity>> getSchedulesForClass(QString) override { co_return QList<ScheduleEntity>{}; }
    Stream<QList<ScheduleEntity>> watchAllSchedulesForClass(QString) override { return m_lessons.stream(); }

private:
    StreamController<QList<ScheduleEntity>> m_lessons{StreamController<QList<ScheduleEntity>>::ReplayLast};
};

void moveDialogWeekdayChange(benchmark::State& state)
{
    auto frames = std::make_shared<test::FakeFrameScheduler>();
    Container container({
        timetableQueriesProvider.overrideWithValue(
            std::shared_ptr<ITimetableQueries>(std::make_shared<ClassOfThirty>())),
        timetableCommandsProvider.overrideWithValue(std::shared_ptr<TimetableCommands>()),
        frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(frames)),
    });
    SchoolClassEntity schoolClass;
    schoolClass.id = QStringLiteral("c1");
    schoolClass.name = QStringLiteral("7a");
    ScheduleEntity moved =
        test::lesson("moved", 1, 7, 2, 1, DaySpan(CalendarDay::of(2025, 8, 1), CalendarDay::of(2026, 7, 31)));
    moved.classId = schoolClass.id;
    const DaySlots day = DaySlots::of({});
    MoveSeriesDialog dialog(
        schoolClass, [&day](int) { return DayPeriods::of(day, 0); }, moved, [&day](int) { return day; }, container,
        nullptr);
    int weekday = 0;
    for (auto _ : state) {
        weekday = (weekday + 1) % 5;
        dialog.chooseWeekday(weekday);
        frames->endFrame();
        if (dialog.spanField()->state() != LessonSpanFieldModel::State::Ready) {
            state.SkipWithError("Die Dauern kamen nicht sofort.");
            break;
        }
        benchmark::DoNotOptimize(dialog.duration());
    }
}
BENCHMARK(moveDialogWeekdayChange)->Unit(benchmark::kMicrosecond);

void editorKeystroke(benchmark::State& state)
{
    QList<TimegridDraftRow> rows;
    for (int i = 0; i < kRows; ++i) {
        rows.append(TimegridDraftRow{ClockTime::fromMinutes(420 + 50 * i), ClockTime::fromMinutes(465 + 50 * i)});
    }
    TimegridEditorContent content(new TimegridEditorModel(rows), TimegridOwn{}, true, true,
                                  TimegridEditorContent::Writes{}, nullptr);
    // Typing on in the middle row: every keystroke gives another text (one unfinished).
    const QStringList typed{QStringLiteral("14:2"), QStringLiteral("14:20"), QStringLiteral("14:25")};
    qsizetype at = 0;
    for (auto _ : state) {
        content.setStartText(kRows / 2, typed[at]);
        at = (at + 1) % typed.size();
        benchmark::DoNotOptimize(content.canSave());
    }
}
BENCHMARK(editorKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvantik
