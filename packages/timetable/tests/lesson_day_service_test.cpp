#include "packages/core/app_error.h"
#include "packages/timetable/lesson_days/lesson_day_service.h"
#include "packages/timetable/tests/timetable_test_support.h"

#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace sorvantik {
namespace {

using test::d;
using test::lesson;

// The class lookup returns this year and the bounds are stored under it, so the two must stay
// equal.
const QString y2526 = QStringLiteral("25/26");

// The lessons of one class: a read returns the list, a watch emits what the test adds.
class LessonDayRepository final : public IScheduleRepository
{
public:
    QList<ScheduleEntity> schedules;
    bool failReads = false;
    StreamController<QList<ScheduleEntity>> changes;

    Stream<QList<ScheduleEntity>> watchSchedulesForDateRange(DaySpan, QString) override { return {}; }
    QCoro::Task<QList<ScheduleEntity>> getSchedulesForClass(QString) override
    {
        // Thrown inside a coroutine, the error surfaces when the task is awaited, not at the call.
        if (failReads) {
            throw StateError(QStringLiteral("nicht lesbar"));
        }
        co_return QList(schedules);  // a copy: QCoro moves from a returned member
    }
    Stream<QList<ScheduleEntity>> watchAllSchedulesForClass(QString) override { return changes.stream(); }
    QCoro::Task<void> changeClassSchedules(QString, ScheduleDecision) override { co_return; }
};

class LessonDayClasses final : public IClassInventory
{
public:
    Stream<QSet<QString>> watchYearsWithClasses() override { return {}; }
    QCoro::Task<QString> schoolYearOf(QString classId) override
    {
        if (classId == QStringLiteral("unknown")) {
            throw StateError(QStringLiteral("Klasse nicht gefunden"));
        }
        co_return y2526;
    }
    QCoro::Task<QList<ClassRef>> classRefs() override { co_return QList<ClassRef>{}; }
    QCoro::Task<QList<ClassRef>> classRefs(WriteScope&) override { co_return QList<ClassRef>{}; }
    QCoro::Task<int> classCount() override { co_return 1; }
};

// Holidays; the first reads can be made slow, to show the watch keeps its order.
class LessonDayHolidays final : public ILessonDayHolidays
{
public:
    QList<DaySpan> spans;
    bool fail = false;
    int slowReads = 0;

    QCoro::Task<QList<DaySpan>> holidaySpans(QString) override
    {
        // The counter drops before the wait, so a read that starts meanwhile is already fast and
        // could finish first.
        if (slowReads > 0) {
            --slowReads;
            co_await QCoro::sleepFor(std::chrono::milliseconds(40));
        }
        if (fail) {
            throw StateError(QStringLiteral("Ferien nicht lesbar"));
        }
        co_return QList(spans);
    }
};

// Teaching from Monday 8 September 2025 to Friday 24 July 2026.
class LessonDayBounds final : public ISchoolYearBoundsQueries
{
public:
    QCoro::Task<SchoolYearConfigSet> readConfigSet() override
    {
        const SchoolYearConfig config{DaySpan(d("2025-09-08"), d("2026-07-24")), d("2026-01-31")};
        const QMap<QString, SchoolYearConfig> stored{{y2526, config}};
        co_return SchoolYearConfigSet::validated(stored, QStringLiteral("DE"));
    }
    QCoro::Task<QMap<QString, SchoolYearConfig>> readStoredBounds() override
    {
        co_return QMap<QString, SchoolYearConfig>{};
    }
    QCoro::Task<SemesterShiftReport> previewSemesterShift(QString, SchoolYearConfig, SchoolYearConfig) override
    {
        co_return SemesterShiftReport{};
    }
};

class LessonDayServiceTest : public ::testing::Test
{
protected:
    // Waits for the task and lets its exception through, which the failure test relies on.
    CalendarDay mostRecent(const char* today, const QString& classId = QStringLiteral("c1"))
    {
        return test::waitFor(service.getMostRecentValidLessonDate(classId, d(today)));
    }

    std::shared_ptr<LessonDayRepository> repository = std::make_shared<LessonDayRepository>();
    std::shared_ptr<LessonDayHolidays> holidays = std::make_shared<LessonDayHolidays>();
    CalendarDay clock = d("2025-10-01");
    // Declared last because its initializer uses the members above. The lambda reads clock at the
    // time of the call, so a test can change today after the service was built.
    LessonDayService service{repository,
                             std::make_shared<LessonDayClasses>(),
                             holidays,
                             std::make_shared<LessonDayBounds>(),
                             ScheduleCalculationService(),
                             [this] { return clock; }};
};

// Wider than the teaching period on both sides, so a result on 8 September or 24 July comes from
// the school year's bounds and not from the end of the series.
const DaySpan kYear(d("2025-09-01"), d("2026-07-31"));

TEST_F(LessonDayServiceTest, MostRecentValidLessonDay)
{
    struct Case
    {
        const char* name;
        QList<ScheduleEntity> schedules;
        QList<DaySpan> holidays;
        const char* today;
        const char* expected;
    };
    const ScheduleEntity tuesdays = lesson("tue", 2, 1, 1, 1, kYear);
    const ScheduleEntity wednesdays = lesson("wed", 3, 1, 1, 1, kYear);
    // Keeps the Tuesday: if this lesson counted, the result for Monday 6 October would be 30
    // September instead of the day itself.
    ScheduleEntity otherClass = tuesdays;
    otherClass.classId = QStringLiteral("c2");
    // The search goes backwards from today, limited to the teaching period. From Monday 6 October
    // the last Tuesday is 30 September. If nothing is found, the start day is returned, as with a
    // series that begins in December or with holidays that cover the 47 days up to 19 December. A
    // day before the teaching period yields its first day, here a Monday although the lessons are
    // on Wednesdays.
    const QList<Case> cases{
        {"no lessons, a Wednesday in term", {}, {}, "2025-10-01", "2025-10-01"},
        {"no lessons, a Sunday: the Friday before", {}, {}, "2025-10-05", "2025-10-03"},
        {"Tuesday lessons, a Monday: six days earlier", {tuesdays}, {}, "2025-10-06", "2025-09-30"},
        {"lessons of another class do not count", {otherClass}, {}, "2025-10-06", "2025-10-06"},
        {"a series that begins later: the start day",
         {lesson("later", 2, 1, 1, 1, DaySpan(d("2025-12-01"), d("2026-07-31")))},
         {},
         "2025-10-06",
         "2025-10-06"},
        {"after the year's end: from the window's last day", {}, {}, "2026-07-29", "2026-07-24"},
        {"summer break before the window: its first day, even without a lesson",
         {wednesdays},
         {},
         "2025-08-20",
         "2025-09-08"},
        {"two weeks of holidays: the day before them",
         {},
         {DaySpan(d("2025-10-13"), d("2025-10-24"))},
         "2025-10-24",
         "2025-10-10"},
        {"holidays longer than the look-back: the start day",
         {},
         {DaySpan(d("2025-11-03"), d("2025-12-19"))},
         "2025-12-19",
         "2025-12-19"},
    };
    for (const Case& c : cases) {
        // The cases share one service, so it has to read lessons and holidays anew on each call.
        repository->schedules = c.schedules;
        holidays->spans = c.holidays;
        EXPECT_EQ(mostRecent(c.today), d(c.expected)) << c.name;
    }

    // The clock's today when none is given.
    repository->schedules = {};
    holidays->spans = {};
    clock = d("2025-10-05");
    // With no day given, the clock's Sunday 5 October is the start, which leads back to Friday the
    // 3rd.
    EXPECT_EQ(test::waitFor(service.getMostRecentValidLessonDate(QStringLiteral("c1"), std::nullopt)), d("2025-10-03"));
}

TEST_F(LessonDayServiceTest, FailuresReachTheCaller)
{
    // One source fails at a time: each flag is reset before the next is set, so every throw can be
    // traced to a single read.
    EXPECT_THROW(mostRecent("2025-10-01", QStringLiteral("unknown")), StateError);
    holidays->fail = true;
    EXPECT_THROW(mostRecent("2025-10-01"), StateError);
    holidays->fail = false;
    repository->failReads = true;
    EXPECT_THROW(mostRecent("2025-10-01"), StateError);
}

TEST_F(LessonDayServiceTest, PredicateKeepsTheSelectedDayAndDegradesWhenReadsFail)
{
    repository->schedules = {lesson("tue", 2, 1, 1, 1, kYear)};
    holidays->spans = {DaySpan(d("2025-10-13"), d("2025-10-24"))};
    auto predicate = test::waitFor(service.getSelectableLessonDayPredicate(QStringLiteral("c1"), d("2025-10-04")));
    // Selectable although it is a weekend day without a lesson, because it is the day passed in as
    // selected; the next Saturday is not.
    EXPECT_TRUE(predicate(d("2025-10-04")));   // the selected Saturday
    EXPECT_FALSE(predicate(d("2025-10-11")));  // another Saturday
    EXPECT_TRUE(predicate(d("2025-10-07")));   // a Tuesday
    EXPECT_FALSE(predicate(d("2025-10-08")));  // no lesson
    EXPECT_FALSE(predicate(d("2025-10-14")));  // a Tuesday in the holidays

    // Unreadable holidays: today's year without holidays, the lessons still count.
    holidays->fail = true;
    predicate = test::waitFor(service.getSelectableLessonDayPredicate(QStringLiteral("c1"), d("2025-10-04")));
    // The same Tuesday was refused above because of the holidays; the Wednesday after it stays out
    // for lack of a lesson.
    EXPECT_TRUE(predicate(d("2025-10-14")));
    EXPECT_FALSE(predicate(d("2025-10-15")));

    // Unreadable lessons: every school day.
    holidays->fail = false;
    repository->failReads = true;
    predicate = test::waitFor(service.getSelectableLessonDayPredicate(QStringLiteral("c1"), d("2025-10-04")));
    // This Wednesday has no lesson and lies in the holidays still set above, yet it is selectable:
    // when the lessons cannot be read, the holidays do not count either. Sunday the 12th stays
    // out.
    EXPECT_TRUE(predicate(d("2025-10-15")));
    EXPECT_FALSE(predicate(d("2025-10-12")));
}

TEST_F(LessonDayServiceTest, TheWatchEmitsInTheOrderOfTheLists)
{
    clock = d("2025-10-06");
    QList<CalendarDay> emitted;
    // The listener holds emitted by reference, so emitted is declared before the subscription and
    // outlives it.
    auto subscription =
        service.watchMostRecentValidLessonDate(QStringLiteral("c1")).listen([&](const CalendarDay& day) {
            emitted.append(day);
        });
    // The first list's computation waits for a slow holiday read; the second must not overtake it.
    holidays->slowReads = 1;
    // Only the first holiday read is slow. Handled independently, the empty list would finish
    // first and 6 October would arrive before 30 September.
    repository->changes.add({lesson("tue", 2, 1, 1, 1, kYear)});
    repository->changes.add({});
    ASSERT_TRUE(test::waitUntil([&] { return emitted.size() == 2; }));
    // The Tuesday lesson leads from Monday 6 October back to 30 September; without lessons the
    // Monday itself counts.
    EXPECT_EQ(emitted, (QList<CalendarDay>{d("2025-09-30"), d("2025-10-06")}));

    // The clock's today at the moment of each list.
    clock = d("2025-10-12");
    // An empty list again, but the clock now shows Sunday 12 October, so the result is Friday the
    // 10th and not the earlier 6 October.
    repository->changes.add({});
    ASSERT_TRUE(test::waitUntil([&] { return emitted.size() == 3; }));
    EXPECT_EQ(emitted.last(), d("2025-10-10"));
}

}  // namespace
}  // namespace sorvantik
