/*
 * Builds a session container over a real test database and puts a thin wrapper around the grade
 * repository, so dialog tests can slow down, refuse and count grade writes. The base fixture
 * supplies storage and encryption, SetUp adds a pupil and loads the class, and makeSession then
 * binds storage, encryption and the current day to their providers. Tests act through the
 * session's commands and read back through its queries.
 */
#pragma once

#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/field_decryptor_provider.h"
#include "app/core/time/time_providers.h"
#include "app/features/grades/data/grade_repository_impl.h"
#include "app/features/grades/data_providers.h"
#include "app/features/grades/providers.h"
#include "app/features/students/data/tests/student_storage_fixture.h"
#include "packages/core/app_error.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QCoroTimer>

namespace sorvantik::test {

// The grades of the real repository; writes wait `delayMs` first and fail while `failing` is set,
// so a busy or failing write shows.
class DialogTestGrades final : public IGradeRepository
{
public:
    explicit DialogTestGrades(std::shared_ptr<IGradeRepository> inner)
        : m_inner(std::move(inner))
    {
    }

    QCoro::Task<void> addGrade(QString assessmentId, std::optional<QString> note, QString studentId,
                               std::optional<Decimal> value) override
    {
        // The coroutine keeps its own share of the inner repository, so the write can still go
        // through if this wrapper is destroyed during the delay.
        const std::shared_ptr<IGradeRepository> inner = m_inner;
        co_await held();
        co_await inner->addGrade(assessmentId, note, studentId, value);
    }
    QCoro::Task<void> deleteAssessmentGrade(QString assessmentId, QString studentId) override
    {
        const std::shared_ptr<IGradeRepository> inner = m_inner;
        co_await held();
        co_await inner->deleteAssessmentGrade(assessmentId, studentId);
    }
    // Reads go straight to the inner repository, neither delayed nor counted, so a test sees what
    // is stored even while `failing` is set.
    QCoro::Task<QList<GradeEntity>> getGradesForClass(QString classId) override
    {
        return m_inner->getGradesForClass(classId);
    }
    QCoro::Task<QList<GradeEntity>> getGradesForStudents(QStringList studentIds) override
    {
        return m_inner->getGradesForStudents(studentIds);
    }
    Stream<QList<GradeEntity>> watchGradesForStudents(QStringList studentIds) override
    {
        return m_inner->watchGradesForStudents(studentIds);
    }
    Stream<WeekCoverage> watchCoverage(DaySpan span) override { return m_inner->watchCoverage(span); }

    int delayMs = 0;
    bool failing = false;
    // Counts attempts, refused ones too, so an unchanged number proves that no write was tried.
    int writes = 0;

private:
    QCoro::Task<void> held()
    {
        ++writes;
        // Both settings are read before the wait. A write started with 200 ms therefore keeps its
        // delay and outcome when the test sets other values while it runs.
        const int delay = delayMs;
        const bool fail = failing;
        if (delay > 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        }
        // Throwing here, before the caller reaches the inner repository, leaves storage untouched.
        if (fail) {
            throw StateError(QStringLiteral("Schreiben abgelehnt"));
        }
    }

    std::shared_ptr<IGradeRepository> m_inner;
};

// A session over the real database and key: class 5a of 24/25 (exam scale noten_1_6) with the
// pupil Anna Adler; today is 7 October 2024, in the first semester.
class GradeDialogsTest : public StudentStorageTest
{
protected:
    // The base must come first, since adding the pupil needs its database and class.
    void SetUp() override
    {
        StudentStorageTest::SetUp();
        pupil = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
        schoolClass = sorvantik::test::waitFor(classes->getClass(classA));
        session = makeSession();
    }

    void TearDown() override
    {
        // The container works on the database and encryption, so it has to go before the base
        // takes them down.
        session.reset();
        StudentStorageTest::TearDown();
    }

    std::unique_ptr<Container> makeSession(std::vector<Override> extra = {})
    {
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            localPrefsStoreProvider.overrideWithValue(std::make_shared<InMemoryLocalPrefsStore>()),
            todayProvider.overrideWithValue(today),
            gradeRepositoryProvider.overrideWith([this](Ref& ref) -> std::shared_ptr<IGradeRepository> {
                // Runs when the session builds the provider; until then `grades` is null, so a
                // test must have gone through a grade command or query before it sets `delayMs` or
                // `failing`.
                grades = std::make_shared<DialogTestGrades>(std::make_shared<GradeRepositoryImpl>(
                    ref.watch(tableAccessProvider), ref.watch(dataEncryptionServiceProvider),
                    ref.watch(fieldDecryptorProvider)));
                return grades;
            }),
        };
        for (Override& binding : extra) {
            overrides.push_back(std::move(binding));
        }
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        return std::make_unique<Container>(std::move(overrides));
    }

    // A new assessment of class 5a, as stored.
    AssessmentEntity addAssessment(const QString& name, int semester = 1,
                                   CalendarDay date = CalendarDay::of(2024, 9, 20))
    {
        const WriteOutcome<> added =
            sorvantik::test::waitFor(session->read(assessmentCommandsProvider)
                                         ->addAssessment(classA, name, AssessmentType::written, semester, date, 1.0));
        EXPECT_TRUE(isWriteOk(added));
        // The new entity is found again by its name, so a test needs a different name for each
        // assessment; with duplicates the first match is returned.
        for (const AssessmentEntity& assessment : storedAssessments()) {
            if (assessment.name == name) {
                return assessment;
            }
        }
        // A function that returns a value cannot use a fatal assertion, so the test is marked
        // failed and goes on with an empty entity.
        ADD_FAILURE() << "assessment missing: " << name.toStdString();
        return {};
    }

    QList<AssessmentEntity> storedAssessments()
    {
        return sorvantik::test::waitFor(session->read(assessmentQueriesProvider)->getAssessmentsForClass(classA));
    }

    // The pupil's grades as stored.
    QList<GradeEntity> storedGrades()
    {
        return sorvantik::test::waitFor(session->read(gradeQueriesProvider)->getGradesForStudents({pupil}));
    }

    QList<GradeOverrideEntity> storedOverrides()
    {
        return sorvantik::test::waitFor(session->read(gradeOverrideQueriesProvider)->getOverridesForClass(classA));
    }

    CalendarDay today = CalendarDay::of(2024, 10, 7);
    std::shared_ptr<DialogTestGrades> grades;
    std::unique_ptr<Container> session;
    QString pupil;
    SchoolClassEntity schoolClass;
};

}  // namespace sorvantik::test
