/*
 * Checks two groups of grade providers: one that gathers the lesson days of a class in a school
 * year, and one that computes a pupil's result. The first fixture replaces the six inputs with
 * stream controllers, so a test decides when each delivers, changes or fails. The second works on
 * the session and database of its base fixture and writes grades through the command providers.
 * Both follow a provider through a shared AsyncValue that is updated in place, and wait on it,
 * since changes arrive through the event loop. The subscriptions in keep hold the followed
 * providers alive and must be dropped before the container or session goes.
 */
#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/timetable/providers.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/classes/providers.h"
#include "app/features/grades/presentation/tests/day_lists.h"
#include "app/features/grades/presentation/matrix_dates_provider.h"
#include "app/features/grades/presentation/student_grades_result_provider.h"
#include "app/features/grades/presentation/tests/grade_dialogs_fixture.h"
#include "app/features/students/providers.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/student_event_registry.h"
#include "packages/crypto/decrypt_failure.h"
#include "tests/support/follow_provider.h"

#include <QTest>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::day;
using test::days;

template<typename T>
using Source = StreamController<QList<T>>;

// The lesson days of class c1 in 24/25 over six sources the test feeds by hand.
class MatrixDatesProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An override applies to one exact key, so this span has to equal the one derived from the
        // label "24/25" under the DE configuration. With another span the imported days would not
        // come from the controller below.
        const UntisDistinctDatesKey importedKey{QStringLiteral("c1"), year};
        container = std::make_unique<Container>(std::vector<Override>{
            schoolYearConfigProvider.overrideWithValue(SchoolYearConfigSet::forCountry(QStringLiteral("DE"))),
            schedulesForClassProvider(QStringLiteral("c1")).overrideWith([this](Ref&) { return schedules.stream(); }),
            holidaysForYearProvider(QStringLiteral("24/25")).overrideWith([this](Ref&) { return holidays.stream(); }),
            gradesForClassProvider(QStringLiteral("c1")).overrideWith([this](Ref&) { return grades.stream(); }),
            statusesForClassProvider(QStringLiteral("c1")).overrideWith([this](Ref&) { return statuses.stream(); }),
            eventsForClassProvider(QStringLiteral("c1")).overrideWith([this](Ref&) { return markers.stream(); }),
            untisDistinctDatesProvider(importedKey).overrideWith([this](Ref&) { return imported.stream(); }),
        });
    }
    void TearDown() override
    {
        // Subscriptions end first, then the container they belong to. The override lambdas capture
        // this and reach into the controllers, so the container must not outlive those.
        keep.clear();
        container.reset();
    }

    void deliverAllEmpty()
    {
        // An empty list is a delivery: it ends the loading state of a source, which a controller
        // without any event does not.
        schedules.add({});
        holidays.add({});
        grades.add({});
        statuses.add({});
        markers.add({});
        imported.add({});
    }

    // Waits until the provider shows exactly these days.
    bool shows(const std::shared_ptr<AsyncValue<QList<CalendarDay>>>& latest, const QList<CalendarDay>& expected)
    {
        // A null value means nothing has been computed yet, so an expected empty list cannot be
        // mistaken for a provider that still loads. A value kept during a reload is refused as
        // well, because it may be the one from before the change. The comparison includes the
        // order of the days. Answers false when the wait runs out.
        return test::waitUntil([&] {
            const QList<CalendarDay>* value = latest->valueOrNull();
            return value != nullptr && !latest->isLoading() && *value == expected;
        });
    }

    const DaySpan year{day("2024-08-01"), day("2025-07-31")};
    const MatrixDatesKey key{QStringLiteral("c1"), QStringLiteral("24/25")};
    Source<ScheduleEntity> schedules{Source<ScheduleEntity>::ReplayLast};
    Source<HolidayEntity> holidays{Source<HolidayEntity>::ReplayLast};
    Source<GradeUIModel> grades{Source<GradeUIModel>::ReplayLast};
    Source<DailyStudentStatusEntity> statuses{Source<DailyStudentStatusEntity>::ReplayLast};
    Source<StudentEventUIModel> markers{Source<StudentEventUIModel>::ReplayLast};
    StreamController<QList<CalendarDay>> imported{StreamController<QList<CalendarDay>>::ReplayLast};
    // Declared after the controllers, so that it is destroyed before them even without TearDown.
    std::unique_ptr<Container> container;
    std::vector<Subscription> keep;
};

TEST_F(MatrixDatesProviderTest, EachOfTheSixSourcesIsWatchedAndItsChangeRecomputesTheDays)
{
    const auto latest = test::followProvider(*container, matrixDatesProvider(key), keep);
    // Starts from an empty result, so that each day that appears later comes from the one source
    // its step feeds.
    deliverAllEmpty();
    ASSERT_TRUE(shows(latest, {}));

    ScheduleEntity single;
    single.id = QStringLiteral("l1");
    single.classId = QStringLiteral("c1");
    // 2 September 2024 is a Monday, and the validity starts and ends on it, so this weekly lesson
    // yields exactly one day.
    single.dayOfWeek = 1;
    single.validity = DaySpan(day("2024-09-02"), day("2024-09-02"));
    GradeEntity grade;
    grade.id = QStringLiteral("g1");
    grade.studentId = QStringLiteral("s1");
    grade.assessmentId = QStringLiteral("a1");
    grade.date = day("2024-09-04");
    const DailyStudentStatusEntity late{QStringLiteral("st1"),   QStringLiteral("s1"), day("2024-09-05"),
                                        AbsenceRegistry::late(), std::nullopt,         Instant()};
    // Belongs to s2 while the grade and the status belong to s1: the days are gathered for the
    // whole class, not for one pupil.
    StudentEventUIModel homework{StudentEventEntity{QStringLiteral("e1"), QStringLiteral("s2"), day("2024-09-06"),
                                                    StudentEventRegistry::homeworkMissing(), Instant()}};
    // Covers the 2nd and 3rd, the lesson day and the imported day. The entries of the 4th to 6th
    // lie after it and must remain.
    const HolidayEntity autumn{QStringLiteral("h1"),
                               QStringLiteral("Herbst"),
                               DaySpan(day("2024-09-02"), day("2024-09-03")),
                               QStringLiteral("24/25"),
                               HolidaySource::manual,
                               std::nullopt,
                               Instant()};

    struct Step
    {
        const char* name;
        std::function<void()> change;
        QList<CalendarDay> expected;
    };
    // The steps build on each other, because a source keeps what it last delivered: after the
    // third step the lesson, the imported day and the grade give the 2nd, 3rd and 4th. Their order
    // matters; the holidays come last because they take two earlier days away again.
    const Step steps[] = {
        {"a lesson", [&] { schedules.add({single}); }, days({"2024-09-02"})},
        {"an imported day", [&] { imported.add(days({"2024-09-03"})); }, days({"2024-09-02", "2024-09-03"})},
        {"an assessment grade on its assessment's date", [&] { grades.add({GradeUIModel(grade)}); },
         days({"2024-09-02", "2024-09-03", "2024-09-04"})},
        {"a day the pupil was only late", [&] { statuses.add({late}); },
         days({"2024-09-02", "2024-09-03", "2024-09-04", "2024-09-05"})},
        {"a marker", [&] { markers.add({homework}); },
         days({"2024-09-02", "2024-09-03", "2024-09-04", "2024-09-05", "2024-09-06"})},
        {"holidays hide the lesson and the imported day", [&] { holidays.add({autumn}); },
         days({"2024-09-04", "2024-09-05", "2024-09-06"})},
    };
    for (const Step& step : steps) {
        step.change();
        // EXPECT rather than ASSERT lets the remaining steps run; the name tells which source
        // failed.
        EXPECT_TRUE(shows(latest, step.expected)) << step.name;
    }
}

TEST_F(MatrixDatesProviderTest, ItLoadsUntilEverySourceDeliveredAndAFailedSourceIsItsError)
{
    const auto latest = test::followProvider(*container, matrixDatesProvider(key), keep);
    schedules.add({});
    holidays.add({});
    grades.add({});
    statuses.add({});
    markers.add({});
    // Five of six sources have delivered. Running the event loop gives a result computed too early
    // the chance to show up before the checks.
    QTest::qWait(20);
    EXPECT_TRUE(latest->isLoading());
    EXPECT_FALSE(latest->hasValue());

    imported.addError(std::make_exception_ptr(StateError(QStringLiteral("WebUntis-Tage unlesbar"))));
    ASSERT_TRUE(test::waitUntil([&] { return latest->hasError() && !latest->isLoading(); }));
    // The source's own exception must arrive with type and message unchanged. rethrow_exception
    // does not return, so the block cannot pass silently: another type would escape the catch and
    // fail the test.
    try {
        std::rethrow_exception(latest->error());
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("WebUntis-Tage unlesbar"));
    }
}

TEST_F(MatrixDatesProviderTest, ALabelThatIsNoSchoolYearLabelIsTheErrorAndTheDaysGoWhenUnwatched)
{
    const MatrixDatesKey broken{QStringLiteral("c1"), QStringLiteral("2024")};
    AsyncValue<QList<CalendarDay>> value = AsyncValue<QList<CalendarDay>>::loading();
    // A bad label must not throw out of read; the exception is carried in the value. It is there
    // at once, so no wait follows.
    EXPECT_NO_THROW(value = container->read(matrixDatesProvider(broken)));
    ASSERT_TRUE(value.hasError());
    EXPECT_THROW(std::rethrow_exception(value.error()), ArgumentError);

    {
        // Holds the one subscription to this provider. The end of the block releases it, and the
        // check after it follows without a turn of the event loop.
        std::vector<Subscription> watching;
        test::followProvider(*container, matrixDatesProvider(key), watching);
        EXPECT_TRUE(container->exists(matrixDatesProvider(key)));
    }
    EXPECT_FALSE(container->exists(matrixDatesProvider(key)));
}

// An exam scale of six grades that counts how often a calculation converts into it.
class CountingScale final : public GradingSystem
{
public:
    CountingScale()
        : GradingSystem(GradingSystemInfo{QStringLiteral("zaehlskala"), QStringLiteral("Zählskala"), QString(),
                                          std::nullopt, false})
    {
        for (int grade = 1; grade <= 6; ++grade) {
            m_options.append(GradeOption{QString::number(grade), Decimal(grade)});
        }
    }

    const QList<GradeOption>& options() const override
    {
        // Counted here because a calculation needs the options to convert a value. The method is
        // const, hence the mutable counter.
        ++conversions;
        return m_options;
    }
    bool higherIsBetter() const override { return false; }
    Decimal displayMin() const override { return Decimal(1); }
    Decimal displayMax() const override { return Decimal(6); }
    // Mirrors a grade within 1 to 6: 2 becomes 5, and 1 and 6 change places.
    Decimal spiegel(const Decimal& value) const override { return Decimal(7) - value; }
    QString formatValue(DecimalSeparator, const Decimal& value, int) const override { return value.toString(); }

    // The size of the count has no meaning of its own; tests compare it before and after a change.
    mutable int conversions = 0;

private:
    QList<GradeOption> m_options;
};

// The per-pupil results over the real database.
class StudentGradesResultTest : public test::GradeDialogsTest
{
protected:
    void TearDown() override
    {
        keep.clear();
        GradeDialogsTest::TearDown();
    }

    // The ASSERT leaves this helper, not the calling test, which goes on after a failed write. The
    // same holds for daily().
    void grade(const AssessmentEntity& assessment, const QString& studentId, int value)
    {
        ASSERT_TRUE(isWriteOk(
            test::waitFor(session->read(gradeCommandsProvider)
                              ->saveAssessmentGrade(assessment.id, std::nullopt, studentId, Decimal(value)))));
    }
    void daily(const char* date, int value)
    {
        ASSERT_TRUE(isWriteOk(test::waitFor(session->read(dailyEntryCommandsProvider)
                                                ->saveParticipation(day(date), std::nullopt, pupil, Decimal(value)))));
    }

    // Filters 1 and 2 select a semester; under 0 the override of year scope applies. Each call
    // adds a subscription to keep, so results followed earlier stay alive until keep is cleared.
    std::shared_ptr<AsyncValue<GradeResult>> follow(int filter)
    {
        return test::followProvider(*session, studentGradesResultProvider(StudentResultKey{classA, filter, pupil}),
                                    keep);
    }

    // Has to replay: the class is added before any session listens to the stream.
    StreamController<SchoolClassUIModel> classRecord{StreamController<SchoolClassUIModel>::ReplayLast};
    std::vector<Subscription> keep;
};

TEST_F(StudentGradesResultTest, AnotherPupilsGradeDoesNotRecomputeTheResult)
{
    // Shared with the class record, so the test can still read the counter while the providers use
    // the scale.
    const auto scale = std::make_shared<CountingScale>();
    SchoolClassEntity counted = schoolClass;
    counted.examGradingSystem = scale;
    classRecord.add(SchoolClassUIModel::fromEntity(counted));
    session.reset();
    session = makeSession({classProvider(classA).overrideWith([this](Ref&) { return classRecord.stream(); })});
    const QString other = addStudent(classA, QStringLiteral("Ben"), QStringLiteral("Berg"));
    const AssessmentEntity test1 = addAssessment(QStringLiteral("Test 1"));
    grade(test1, pupil, 2);

    const auto result = follow(0);
    // Serves as the signal that the other pupil's grade has arrived. Without it, an unchanged
    // count could just mean that the write was not yet delivered.
    const auto otherSlice =
        test::followProvider(*session, studentGradeSliceProvider(StudentOfClassKey{classA, other}), keep);
    ASSERT_TRUE(test::waitUntil([&] { return result->hasValue() && result->valueOrNull()->written.has_value(); }));
    EXPECT_EQ(result->valueOrNull()->written, Decimal(2));
    // The first load may still settle.
    QTest::qWait(100);
    const int before = scale->conversions;
    // Proves that the result really uses this scale; with a count of 0 the equality below would
    // hold for no reason.
    ASSERT_GT(before, 0);

    grade(test1, other, 5);
    ASSERT_TRUE(test::waitUntil([&] { return otherSlice->items.size() == 1; }));
    // Leaves time for a recomputation that might follow the delivery.
    QTest::qWait(20);
    EXPECT_EQ(scale->conversions, before);

    // The counter-check: the pupil's own grade does raise the count.
    grade(test1, pupil, 1);
    ASSERT_TRUE(test::waitUntil([&] { return result->valueOrNull()->written == Decimal(1); }));
    EXPECT_GT(scale->conversions, before);
}

TEST_F(StudentGradesResultTest, UnderFilterOneDailyGradesCountByTheirDateAndAssessmentGradesByTheirSemester)
{
    // The first semester ends on 31 January 2025.
    const AssessmentEntity lateFirst = addAssessment(QStringLiteral("Nachtermin"), 1, day("2025-03-10"));
    const AssessmentEntity earlySecond = addAssessment(QStringLiteral("Vorgezogen"), 2, day("2024-10-10"));
    grade(lateFirst, pupil, 2);
    grade(earlySecond, pupil, 4);
    daily("2024-10-07", 1);
    // Each grade has its own value, so a mix-up shows. Filter 1 gives written 2, although that
    // assessment lies in March, and participation 1 from October. Filter 2 gives written 4,
    // although its assessment lies in October, and participation 5 from March. Sorting assessments
    // by date would swap 2 and 4.
    daily("2025-03-03", 5);

    struct Case
    {
        int filter;
        int written;
        int participation;
    };
    for (const Case& c : {Case{1, 2, 1}, Case{2, 4, 5}}) {
        const auto result = follow(c.filter);
        // Both parts must be present before they are compared, since an early result may still
        // lack one of them.
        ASSERT_TRUE(test::waitUntil([&] {
            const GradeResult* value = result->valueOrNull();
            return value != nullptr && value->written && value->participation;
        })) << c.filter;
        EXPECT_EQ(result->valueOrNull()->written, Decimal(c.written)) << c.filter;
        EXPECT_EQ(result->valueOrNull()->participation->value, Decimal(c.participation)) << c.filter;
    }
    // Unwatched, the results and the pupil's slices go.
    keep.clear();
    // The loop left both results subscribed through keep, so clearing it releases them together.
    EXPECT_FALSE(session->exists(studentGradesResultProvider(StudentResultKey{classA, 1, pupil})));
    EXPECT_FALSE(session->exists(studentGradeSliceProvider(StudentOfClassKey{classA, pupil})));
}

TEST_F(StudentGradesResultTest, AnOverrideRowUnderAForeignKeyIsAnErrorNotAComputedTotal)
{
    const AssessmentEntity test1 = addAssessment(QStringLiteral("Test 1"));
    grade(test1, pupil, 4);
    // A total of 1 against the single grade 4 makes it visible whether the override or the
    // calculation supplied the total.
    ASSERT_TRUE(isWriteOk(test::waitFor(session->read(gradeOverrideCommandsProvider)
                                            ->set(QStringLiteral("noten_1_6"), GradeOverrideKind::total, std::nullopt,
                                                  GradeScope::year, pupil, Decimal(1)))));
    const auto result = follow(0);
    ASSERT_TRUE(test::waitUntil([&] { return result->hasValue() && result->valueOrNull()->total == Decimal(1); }));

    // The same field sealed under another account's key.
    const DataEncryptionService foreign(QByteArray(32, '\x42'));
    // The test stored one override, so the first row is the right one.
    const QString id = texts(QStringLiteral("SELECT id FROM grade_overrides")).first();
    // Text and context, made of row id and column, match the field, so that the key alone makes
    // decryption fail.
    test::waitFor(
        db->update(QStringLiteral("UPDATE grade_overrides SET encrypted_value = ? WHERE id = ?"),
                   foreign.encryptField(QStringLiteral("1.0"), context(id, "grade_overrides.encrypted_value")), id));
    // The result is still followed, so the changed row has to reach it without a new subscription.
    ASSERT_TRUE(test::waitUntil([&] { return result->hasError(); }));
    // Neither the earlier total 1 nor a total computed from the 4 may remain beside the error.
    EXPECT_EQ(result->valueOrNull(), nullptr);
    EXPECT_THROW(std::rethrow_exception(result->error()), DecryptFailure);
}

}  // namespace
}  // namespace sorvantik
