/*
 * Drives the length field, alone and inside the move dialog, through loading, ready and failed
 * states without a database or a real window frame. Lessons enter through a stream the test
 * controls, pass through the container's overridden providers and change the field's state at
 * once. A correction of the length, however, is only reported when the fake scheduler ends a
 * frame, so the tests check the state before `endFrame` and the reported values after it.
 */
#include "app/features/timetable/presentation/dialogs/lesson_span_field_model.h"
#include "app/features/timetable/presentation/dialogs/move_series_dialog.h"

#include "app/core/providers/neighbour_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "packages/core/app_error.h"
#include "packages/injection/container.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The class's lessons arrive (or fail) when the test sends them.
class SentLessons final : public ITimetableQueries
{
public:
    Stream<QList<ScheduleEntity>> watchSchedulesForWeek(CalendarDay, QString) override { return lessons.stream(); }
    QCoro::Task<QList<ScheduleEntity>> getSchedulesForClass(QString) override { co_return QList<ScheduleEntity>{}; }
    Stream<QList<ScheduleEntity>> watchAllSchedulesForClass(QString) override { return lessons.stream(); }
    // The last event is replayed to late listeners, so a test may send lessons before the field
    // exists and the field still finds them when it starts to watch.
    StreamController<QList<ScheduleEntity>> lessons{StreamController<QList<ScheduleEntity>>::ReplayLast};
};

// A class without imported lessons.
class NoImportedPlaces final : public IImportedLessonPlaces
{
public:
    Stream<QList<ImportedLessonPlace>> watchPlacesOfClass(QString, DaySpan, DaySlots) override
    {
        return Stream<QList<ImportedLessonPlace>>::create([](StreamSink<QList<ImportedLessonPlace>> sink) {
            // An empty list is sent at once: it says that there are no imported places, which a
            // silent stream would leave open. The returned cancel function is empty because
            // nothing has to be released.
            sink.add({});
            return std::function<void()>();
        });
    }
};

ScheduleEntity lesson(const char* id, int weekday, int period, int duration)
{
    ScheduleEntity s;
    s.id = QString::fromLatin1(id);
    s.classId = QStringLiteral("c1");
    s.dayOfWeek = weekday;
    s.period = period;
    s.duration = duration;
    return s;
}

class LessonSpanFieldTest : public ::testing::Test
{
protected:
    LessonSpanOptionsKey place(int weekday, int period) const
    {
        LessonSpanOptionsKey key;
        key.classId = QStringLiteral("c1");
        key.day = weekday;
        key.period = period;
        return key;
    }

    // `sent` and `frames` must stay declared above `container`: members are initialised in
    // declaration order, and the container's overrides copy both pointers.
    std::shared_ptr<SentLessons> sent = std::make_shared<SentLessons>();
    std::shared_ptr<test::FakeFrameScheduler> frames = std::make_shared<test::FakeFrameScheduler>();
    Container container{{
        timetableQueriesProvider.overrideWithValue(std::shared_ptr<ITimetableQueries>(sent)),
        importedLessonPlacesProvider.overrideWithValue(
            std::shared_ptr<IImportedLessonPlaces>(std::make_shared<NoImportedPlaces>())),
        timetableCommandsProvider.overrideWithValue(std::shared_ptr<TimetableCommands>()),
        frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(frames)),
    }};
    // Collects the corrections in the order the field reports them; an entry without a value would
    // mean that no length fits.
    QList<std::optional<int>> reported;
};

TEST_F(LessonSpanFieldTest, LoadingThenOptionsAndAFailureLeavesTheLengthAlone)
{
    LessonSpanFieldModel field(container, QStringLiteral("7a"), [this](std::optional<int> v) { reported.append(v); });
    field.setLength(5);
    field.setQuery(place(1, 3));
    EXPECT_EQ(field.state(), LessonSpanFieldModel::State::Loading);
    frames->endFrame();
    EXPECT_TRUE(reported.isEmpty());

    // Period 5 is taken on Monday: lengths up to 2 fit, 5 is corrected once the frame is drawn.
    sent->lessons.add({lesson("o", 1, 5, 1)});
    EXPECT_EQ(field.state(), LessonSpanFieldModel::State::Ready);
    EXPECT_TRUE(reported.isEmpty());
    frames->endFrame();
    EXPECT_EQ(reported, (QList<std::optional<int>>{2}));

    sent->lessons.addError(std::make_exception_ptr(StateError(QStringLiteral("kaputt"))));
    EXPECT_EQ(field.state(), LessonSpanFieldModel::State::Failed);
    EXPECT_EQ(field.errorText(), QStringLiteral("Dauer gerade nicht prüfbar."));
    // Once the check has failed, even a length of 7, which would run across the taken period 5,
    // must not be corrected: the count stays at the one report from before.
    field.setLength(7);
    frames->endFrame();
    EXPECT_EQ(reported.size(), 1);
}

// The correction is decided again when the frame is drawn: a length the caller chose meanwhile
// that fits stays.
TEST_F(LessonSpanFieldTest, ACorrectionOutrunByTheCallersOwnChoiceIsDropped)
{
    sent->lessons.add({lesson("o", 1, 5, 1)});
    LessonSpanFieldModel field(container, QStringLiteral("7a"), [this](std::optional<int> v) { reported.append(v); });
    field.setLength(4);
    field.setQuery(place(1, 3));
    // The replayed lessons are there as soon as the query is set. Length 4 from period 3 would
    // cover 3 to 6 and hit period 5, so a correction is already waiting; length 1 covers period 3
    // alone and makes it needless.
    EXPECT_EQ(frames->pending(), 1);
    field.setLength(1);
    frames->endFrame();
    EXPECT_TRUE(reported.isEmpty());
}

// The move dialog keeps its length and "Speichern" when the lengths cannot be checked: the command
// checks collisions itself.
TEST_F(LessonSpanFieldTest, AMoveWhoseLengthsCannotBeCheckedCanStillBeSaved)
{
    SchoolClassEntity schoolClass;
    schoolClass.id = QStringLiteral("c1");
    schoolClass.name = QStringLiteral("7a");
    // Both callbacks hold this by reference, so it has to be declared before the dialog and
    // outlive it.
    const DaySlots day = DaySlots::of({});
    MoveSeriesDialog dialog(
        schoolClass, [&day](int) { return DayPeriods::of(day, 0); }, lesson("m", 1, 2, 3), [&day](int) { return day; },
        container, nullptr);
    sent->lessons.addError(std::make_exception_ptr(StateError(QStringLiteral("kaputt"))));
    dialog.chooseWeekday(2);
    EXPECT_EQ(dialog.spanField()->state(), LessonSpanFieldModel::State::Failed);
    // Gives a waiting correction its chance to run; without it the unchanged length below would
    // prove little.
    frames->endFrame();
    EXPECT_EQ(dialog.duration(), 3);
    EXPECT_TRUE(dialog.canSave());
}

}  // namespace
}  // namespace sorvantik
