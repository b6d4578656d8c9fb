/*
 * Tests the grade providers in a container wired like a session: database and key come from the
 * fixture, while class and student sources are replaced by fakes and hand-fed streams. Rows are
 * stored directly, lists are pushed through the controllers, and the tests wait until the followed
 * providers show the result. They cover the published capability, grades that follow the student
 * list, assessments of known and unknown classes, and coverage by day and week. Since updates
 * arrive asynchronously, a test waits for a state before it checks the contents.
 */
#include "app/core/providers/composition_ports.h"
#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/features/classes/providers.h"
#include "app/features/grades/data_providers.h"
#include "app/features/grades/internal_providers.h"
#include "app/features/grades/providers.h"
#include "app/features/grades/tests/grades_database_fixture.h"
#include "packages/class_register/tests/class_fakes.h"
#include "packages/class_register/tests/grade_test_support.h"
#include "packages/class_register/tests/student_fakes.h"
#include "packages/core/app_error.h"
#include "packages/injection/provider_kinds.h"
#include "packages/schema/grades_table.h"

namespace sorvantik {
namespace {

StudentUIModel pupil(const QString& id)
{
    StudentEntity entity = test::student(id);
    return StudentUIModel(entity);
}

// A session container over the real database and key; the class and student parts of the app are
// stand-ins, their lists fed by hand.
class GradeProvidersTest : public test::GradesDatabaseTest
{
protected:
    void SetUp() override
    {
        // db and encryption must exist before the override list below is built, because it takes
        // their current values.
        GradesDatabaseTest::SetUp();
        classes->classes = {test::schoolClass(QStringLiteral("c1"))};
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            classRepositoryProvider.overrideWithValue(classes),
            webUntisMappingRepositoryProvider.overrideWithValue(
                std::make_shared<test::FakeWebUntisMappingRepository>()),
            studentRepositoryProvider.overrideWithValue(std::make_shared<test::FakeStudentRepository>()),
            studentEventRepositoryProvider.overrideWithValue(std::make_shared<test::NoStudentEvents>()),
            dailyStudentStatusRepositoryProvider.overrideWithValue(std::make_shared<test::NoDailyStatuses>()),
            classesProvider.overrideWith([this](Ref&) { return classList.stream(); }),
            studentsForClassProvider(QStringLiteral("c1")).overrideWith([this](Ref&) { return students.stream(); }),
            studentsForClassProvider(QStringLiteral("empty")).overrideWith([](Ref&) {
                // Delivers one empty list on subscription, so a class without students counts as
                // loaded and not as still loading. The empty function returned means there is
                // nothing to clean up.
                return Stream<QList<StudentUIModel>>::create(
                    [](StreamSink<QList<StudentUIModel>> sink) -> std::function<void()> {
                        sink.add({});
                        return {};
                    });
            }),
        };
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        container = std::make_unique<Container>(std::move(overrides));
    }
    void TearDown() override
    {
        // The container goes first, because its providers still hold the database that the base
        // class takes down.
        container.reset();
        GradesDatabaseTest::TearDown();
    }

    // The latest value of a watched provider, kept while `subscriptions` live.
    template<typename P>
    std::shared_ptr<typename P::Value> follow(const P& provider)
    {
        // Starts with the current state, so a test can check for loading before the first update.
        // The listener shares ownership of the value, which therefore stays valid even if the test
        // drops its pointer first.
        auto latest = std::make_shared<typename P::Value>(container->read(provider));
        subscriptions.push_back(container->listen(
            provider, [latest](const typename P::Value*, const typename P::Value& next) { *latest = next; }));
        return latest;
    }

    // Writes a participation of 2.0 straight into the table, past the repository. The id and the
    // cipher context must follow the repository's rules, or the row would not decode.
    void storeDaily(const QString& studentId, const QString& day)
    {
        const QString id = encryption->deterministicId(RecordIdInput::dailyParticipation(studentId, day));
        const db::Grade row{id,
                            studentId,
                            std::nullopt,
                            CalendarDay::parse(day),
                            QStringLiteral("fuenf_stufen"),
                            encryption->encryptField(QStringLiteral("2.0"), context(id, "grades.encrypted_value")),
                            std::nullopt,
                            Instant::now()};
        test::waitFor(insertRow<db::GradesTable>(*db, row));
    }

    std::shared_ptr<test::FakeClassRepository> classes = std::make_shared<test::FakeClassRepository>();
    // Replays the last list to late subscribers, so a test may feed it before or after it follows
    // a provider.
    StreamController<QList<StudentUIModel>> students{StreamController<QList<StudentUIModel>>::ReplayLast};
    StreamController<QList<SchoolClassUIModel>> classList{StreamController<QList<SchoolClassUIModel>>::ReplayLast};
    std::unique_ptr<Container> container;
    // Declared last and so destroyed first, before the controllers the callbacks depend on.
    std::vector<Subscription> subscriptions;
};

TEST_F(GradeProvidersTest, TheCapabilityPublishesItsMembersAndTheSemesterShiftPortReachesTheRealPreview)
{
    const std::shared_ptr<KlassenbuchCapability> capability = container->read(klassenbuchCapabilityProvider);
    // Raw untyped pointers let members of different types share one loop.
    const std::vector<const void*> members{
        capability->assessmentCommands.get(),   capability->assessmentQueries.get(),
        capability->checklistCommands.get(),    capability->checklistQueries.get(),
        capability->classCommands.get(),        capability->classQueries.get(),
        capability->dailyEntryCommands.get(),   capability->dailyStudentStatusQueries.get(),
        capability->gradeCommands.get(),        capability->gradeOverrideCommands.get(),
        capability->gradeOverrideQueries.get(), capability->gradeQueries.get(),
        capability->roomElementCommands.get(),  capability->roomElementQueries.get(),
        capability->semesterShiftPreview.get(), capability->studentCommands.get(),
        capability->studentEventQueries.get(),  capability->studentQueries.get()};
    for (const void* member : members) {
        EXPECT_NE(member, nullptr);
    }
    // Comparing shared pointers compares objects: the single providers must hand out the very
    // instances of the capability, not second copies with their own state.
    EXPECT_EQ(container->read(gradeQueriesProvider), capability->gradeQueries);
    EXPECT_EQ(container->read(dailyEntryCommandsProvider), capability->dailyEntryCommands);
    EXPECT_EQ(container->read(gradeOverrideCommandsProvider), capability->gradeOverrideCommands);
    EXPECT_EQ(container->read(assessmentCommandsProvider), capability->assessmentCommands);

    // The port the rollover check reads is the capability's preview over the real repositories: a
    // participation grade on 10 February moves to the first semester when it ends on 28 February.
    storeDaily(QStringLiteral("s1"), QStringLiteral("2025-02-10"));
    // 10 October lies in the first semester under both configurations, so this grade must not be
    // counted.
    storeDaily(QStringLiteral("s2"), QStringLiteral("2024-10-10"));
    const std::shared_ptr<ISemesterShiftPreview> port = container->read(semesterShiftPreviewProvider);
    EXPECT_EQ(port, capability->semesterShiftPreview);
    // The first configuration is the present one, the second the planned one. Only the February
    // grade changes sides, which gives the count of 1; no assessment is stored, so that count is
    // 0.
    const SemesterShiftReport report = test::waitFor(port->preview(
        QStringLiteral("24/25"), gradetest::yearConfig(), gradetest::yearConfig(QStringLiteral("2025-02-28"))));
    EXPECT_EQ(report.shiftedParticipationCount, 1);
    EXPECT_EQ(report.mismatchedAssessmentCount, 0);
}

TEST_F(GradeProvidersTest, GradesOfAClassFollowItsStudentList)
{
    // Followed before any student list is fed, so both providers must report loading and not an
    // empty result.
    const auto grades = follow(gradesForClassProvider(QStringLiteral("c1")));
    const auto grouped = follow(groupedGradesProvider(QStringLiteral("c1")));
    EXPECT_TRUE(grades->isLoading());
    EXPECT_FALSE(grades->hasValue());
    EXPECT_TRUE(grouped->isLoading());

    storeDaily(QStringLiteral("s1"), QStringLiteral("2024-10-10"));
    // s2 has a grade in the database but is not yet in the list, so the first result must hold one
    // grade and not two.
    storeDaily(QStringLiteral("s2"), QStringLiteral("2024-10-10"));
    students.add({pupil(QStringLiteral("s1"))});
    test::waitUntil([&] { return grades->hasValue() && !grades->isLoading(); });
    ASSERT_EQ(grades->requireValue().size(), 1);
    EXPECT_EQ(grades->requireValue().first().entity().studentId, "s1");
    // There is no separate wait for the grouped grades: they must be up to date as soon as the
    // grades they are built from are.
    EXPECT_EQ(grouped->requireValue().keys(), QStringList{"s1"});

    // A new student: a new query that includes them.
    students.add({pupil(QStringLiteral("s1")), pupil(QStringLiteral("s2"))});
    // Waits for the size and not just for a value, because the list with one grade may still be
    // showing while the new query runs.
    test::waitUntil([&] { return grades->hasValue() && grades->requireValue().size() == 2; });
    EXPECT_EQ(grouped->requireValue().size(), 2);

    // A failing student list must surface as an error in both providers, not leave the last grades
    // standing as if they were current.
    students.addError(std::make_exception_ptr(StateError(QStringLiteral("Schülerliste kaputt"))));
    test::waitUntil([&] { return grades->hasError() && !grades->isLoading(); });
    EXPECT_TRUE(grouped->hasError());
}

TEST_F(GradeProvidersTest, AClassWithoutStudentsHasNoGradesAndAMemberGoesWhenUnwatched)
{
    const auto grades = follow(gradesForClassProvider(QStringLiteral("empty")));
    test::waitUntil([&] { return grades->hasValue(); });
    EXPECT_TRUE(grades->requireValue().isEmpty());
    EXPECT_TRUE(container->exists(gradesForClassProvider(QStringLiteral("empty"))));
    // Drops the only listener. The provider must be gone at once, as the next check does not wait.
    subscriptions.clear();
    EXPECT_FALSE(container->exists(gradesForClassProvider(QStringLiteral("empty"))));
}

TEST_F(GradeProvidersTest, AssessmentsOfAnUnknownClassAreEmpty)
{
    // Only c1 is in the list, so c9 is known to be missing and gets an empty result instead of
    // loading for ever.
    classList.add({SchoolClassUIModel::fromEntity(test::schoolClass(QStringLiteral("c1")))});
    const auto unknown = follow(assessmentsForClassProvider(QStringLiteral("c9")));
    const auto known = follow(assessmentsForClassProvider(QStringLiteral("c1")));
    test::waitUntil([&] { return unknown->hasValue() && known->hasValue(); });
    EXPECT_TRUE(unknown->requireValue().isEmpty());
    // Added through the command while the watch is already running, so the new assessment has to
    // arrive without another change to the class list.
    test::waitFor(container->read(assessmentCommandsProvider)
                      ->addAssessment(QStringLiteral("c1"), QStringLiteral("Test"), AssessmentType::written, 1,
                                      CalendarDay::parse(QStringLiteral("2024-10-10")), 1.0));
    // The provider already has a value, the empty list, so the wait must be for the size.
    test::waitUntil([&] { return known->requireValue().size() == 1; });
    EXPECT_EQ(known->requireValue().first().name(), "Test");
}

TEST_F(GradeProvidersTest, TheWeekCoverageRunsFromMondayToSunday)
{
    storeDaily(QStringLiteral("s1"), QStringLiteral("2024-10-07"));  // Monday
    storeDaily(QStringLiteral("s2"), QStringLiteral("2024-10-13"));  // Sunday
    storeDaily(QStringLiteral("s1"), QStringLiteral("2024-10-14"));  // next Monday
    const auto wednesday = follow(coverageWeekProvider(CalendarDay::parse(QStringLiteral("2024-10-09"))));
    // Wednesday 9 and Sunday 13 October belong to the same week, 7 to 13 October, so both must
    // give equal coverage. A week starting on Sunday would put the 13th into the next one.
    const auto sunday = follow(coverageWeekProvider(CalendarDay::parse(QStringLiteral("2024-10-13"))));
    const auto day = follow(coverageDayProvider(CalendarDay::parse(QStringLiteral("2024-10-13"))));
    test::waitUntil([&] { return wednesday->hasValue() && sunday->hasValue() && day->hasValue(); });
    EXPECT_EQ(wednesday->requireValue(), sunday->requireValue());
    const WeekCoverage& week = wednesday->requireValue();
    // Both ends of the week count, with one student each; Monday the 14th was stored as well but
    // lies just outside.
    EXPECT_EQ(week.recordedCount(QStringLiteral("c1"), CalendarDay::parse(QStringLiteral("2024-10-07"))), 1);
    EXPECT_EQ(week.recordedCount(QStringLiteral("c1"), CalendarDay::parse(QStringLiteral("2024-10-13"))), 1);
    EXPECT_EQ(week.recordedCount(QStringLiteral("c1"), CalendarDay::parse(QStringLiteral("2024-10-14"))), 0);
    // The coverage of a single day leaves out the rest of its week, although the grade of the 7th
    // exists.
    EXPECT_EQ(day->requireValue().recordedCount(QStringLiteral("c1"), CalendarDay::parse(QStringLiteral("2024-10-07"))),
              0);
    // No list was fed to the students controller in this test, so the class size cannot come from
    // there.
    EXPECT_EQ(day->requireValue().classSize(QStringLiteral("c1")), 2);
}

}  // namespace
}  // namespace sorvantik
