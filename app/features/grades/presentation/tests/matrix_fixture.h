/*
 * Sets up a session with one filled class for tests of the grade matrix and opens matrix models on
 * it. SetUp prepares the session with an empty holiday list; a test then calls fillClass if it
 * needs data, and openMatrix for each matrix. Data is written through the session's command
 * providers, waiting for each write before the next. The matrices share one scope on that session
 * and live in the fixture until TearDown.
 */
#pragma once

#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/school_year/semester_filter.h"
#include "app/features/grades/presentation/matrix/grade_matrix_table_model.h"
#include "app/features/grades/presentation/tests/quick_grading_fixture.h"
#include "app/features/grades/providers.h"
#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/student_event_registry.h"

#include <functional>
#include <memory>

namespace sorvantik::test {

// Class 5a (exam and participation scale 1 to 6) with Anna, Ben and Clara over the real
// database: "Diktat" (x1,5) in the first semester, "Referat" in the second; grades, absences,
// markers, notes and an override on three lesson days. Today is 9 October 2024.
class MatrixTest : public QuickGradingTest
{
protected:
    static inline const CalendarDay kTuesday = CalendarDay::of(2024, 9, 10);
    static inline const CalendarDay kNextTuesday = CalendarDay::of(2024, 9, 17);
    static inline const CalendarDay kSpring = CalendarDay::of(2025, 3, 4);

    void SetUp() override
    {
        QuickGradingTest::SetUp();
        // The stream replays its last value, so this empty list also reaches a listener that
        // subscribes later. Without it the holidays would never deliver a value.
        noHolidays.add({});
        // Comes after the base SetUp because matrixOverrides reads schoolClass, which this class
        // does not set itself.
        session = makeQuickSession(nullptr, matrixOverrides());
    }

    void TearDown() override
    {
        // The matrices hold a plain pointer to the scope, so they go before the base class takes
        // down what they use. Left to the destructor, they would outlive TearDown.
        matrices.clear();
        QuickGradingTest::TearDown();
    }

    // Not called by SetUp, so a test can also open a matrix on a class without entries. The
    // assessments come first, since the grades below need their stored ids.
    void fillClass()
    {
        diktat = add(QStringLiteral("Diktat"), 1, CalendarDay::of(2024, 9, 20), 1.5);
        referat = add(QStringLiteral("Referat"), 2, CalendarDay::of(2025, 3, 10), 1.0);
        auto gradesOf = session->read(gradeCommandsProvider);
        expectOk(sorvantik::test::waitFor(
            gradesOf->saveAssessmentGrade(diktat.id, QStringLiteral("sauber"), pupil, Decimal(2))));
        expectOk(sorvantik::test::waitFor(gradesOf->saveAssessmentGrade(diktat.id, std::nullopt, ben, Decimal(4))));
        expectOk(sorvantik::test::waitFor(gradesOf->saveAssessmentGrade(referat.id, std::nullopt, clara, Decimal(1))));
        auto days = session->read(dailyEntryCommandsProvider);
        expectOk(sorvantik::test::waitFor(
            days->saveParticipation(kTuesday, QStringLiteral("gut mitgemacht"), pupil, Decimal(2))));
        expectOk(sorvantik::test::waitFor(
            days->setAbsence(ben, kTuesday, AbsenceRegistry::unexcused(), true, std::nullopt)));
        expectOk(sorvantik::test::waitFor(
            days->setAbsence(clara, kTuesday, AbsenceRegistry::excused(), true, std::nullopt)));
        // Of the three absences only this one carries a number, 10.0.
        expectOk(sorvantik::test::waitFor(days->setAbsence(pupil, kNextTuesday, AbsenceRegistry::late(), true, 10.0)));
        expectOk(
            sorvantik::test::waitFor(days->toggleMarker(kNextTuesday, StudentEventRegistry::homeworkMissing(), pupil)));
        expectOk(
            sorvantik::test::waitFor(days->toggleMarker(kNextTuesday, StudentEventRegistry::materialMissing(), clara)));
        expectOk(sorvantik::test::waitFor(days->saveParticipation(kSpring, std::nullopt, ben, Decimal(3))));
        // Sets Ben's total for the year to 3, beside the 4 and the 3 recorded for him above.
        expectOk(sorvantik::test::waitFor(session->read(gradeOverrideCommandsProvider)
                                              ->set(QStringLiteral("noten_1_6"), GradeOverrideKind::total, std::nullopt,
                                                    GradeScope::year, ben, Decimal(3))));
    }

    // A matrix of class 5a under a scope of the session, as wide as a desktop window.
    // `beforeOpen` sees the matrix before it reads anything (a signal spy, for instance).
    GradeMatrixTableModel& openMatrix(double width = 900,
                                      const std::function<void(GradeMatrixTableModel&)>& beforeOpen = {})
    {
        // The scope is created once and then reused. It keeps the container it was given, so a
        // session replaced after this point would not reach matrices opened later.
        if (!scope) {
            scope = std::make_unique<ProviderScope>();
            scope->setContainer(session.get());
        }
        auto matrix = std::make_unique<GradeMatrixTableModel>();
        matrix->setScope(scope.get());
        matrix->setAvailableWidth(width);
        if (beforeOpen) {
            beforeOpen(*matrix);
        }
        // Setting the class comes last: by then scope and width are in place and beforeOpen has
        // attached its observers, so they see the first load too.
        matrix->setClassId(classA);
        matrices.push_back(std::move(matrix));
        // The vector holds pointers, so this reference stays valid when further matrices are
        // opened, until TearDown clears them.
        return *matrices.back();
    }

    // The year's holidays come from the account server in the app: here there are none.
    std::vector<Override> matrixOverrides()
    {
        std::vector<Override> overrides;
        // Replaces the provider for the year of schoolClass only. The lambda captures this, so the
        // fixture has to outlive every session built with it.
        overrides.push_back(
            holidaysForYearProvider(schoolClass.schoolYear).overrideWith([this](Ref&) { return noHolidays.stream(); }));
        return overrides;
    }

    void setFilter(int filter) { session->notifier(semesterFilterProvider)->setFilter(filter); }

    // A failed write is reported at the line below, not at the caller, and the test carries on.
    template<typename T>
    static void expectOk(const WriteOutcome<T>& outcome)
    {
        EXPECT_TRUE(isWriteOk(outcome));
    }

    // The write's outcome is only checked for success, so the stored assessment is looked up by
    // name to get its id. Names must be unique within the class, because the first match is
    // returned.
    AssessmentEntity add(const QString& name, int semester, CalendarDay date, double weight)
    {
        expectOk(sorvantik::test::waitFor(
            session->read(assessmentCommandsProvider)
                ->addAssessment(classA, name, AssessmentType::written, semester, date, weight)));
        for (const AssessmentEntity& assessment :
             sorvantik::test::waitFor(session->read(assessmentQueriesProvider)->getAssessmentsForClass(classA))) {
            if (assessment.name == name) {
                return assessment;
            }
        }
        // FAIL() would need a void function, so the failure is recorded and an empty assessment
        // returned; the test continues with it.
        ADD_FAILURE() << "assessment missing: " << name.toStdString();
        return {};
    }

    StreamController<QList<HolidayEntity>> noHolidays{StreamController<QList<HolidayEntity>>::ReplayLast};
    // Both assessments are empty until fillClass has run.
    AssessmentEntity diktat;
    AssessmentEntity referat;
    std::vector<std::unique_ptr<GradeMatrixTableModel>> matrices;
};

// The pupil's stored grade in the assessment, read past every watch.
inline std::optional<GradeEntity> storedGrade(Container& session, const QString& student, const QString& assessmentId)
{
    // Queries again on each call, so it shows what is stored now, whatever a matrix displays. The
    // query covers all the student's grades, and the loop picks the first one for this assessment.
    for (const GradeEntity& grade :
         sorvantik::test::waitFor(session.read(gradeQueriesProvider)->getGradesForStudents({student}))) {
        if (grade.assessmentId == assessmentId) {
            return grade;
        }
    }
    return std::nullopt;
}

}  // namespace sorvantik::test
