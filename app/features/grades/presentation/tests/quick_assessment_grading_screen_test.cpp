/*
 * Plays the teacher's steps on the assessment screen model (open, wait, tap, type, save) and
 * compares the stored grade, the position, the toast and the leaving signal with what should
 * follow. The screen writes through the fixture's counting, delayable repository, while
 * preparation and checks use a second repository on the same database. Input has to wait until the
 * note is loaded and the form enabled. Delays and failures are set before the save they should
 * hit.
 */
#include "app/core/result/write_outcome_feedback.h"
#include "app/features/grades/presentation/tests/quick_grading_fixture.h"
#include "app/features/grades/providers.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using Screen = QuickAssessmentGradingScreenModel;

// The written test "Klassenarbeit" of class 5a, graded pupil by pupil.
class QuickAssessmentGradingTest : public test::QuickGradingTest
{
protected:
    // The base runs first because the database, the encryption and the class come from it. The
    // assessment is read back from the class's list, since the later steps need its stored id.
    void SetUp() override
    {
        QuickGradingTest::SetUp();
        const auto assessments = std::make_shared<AssessmentRepositoryImpl>(db, encryption);
        test::waitFor(assessments->addAssessment(classA, QStringLiteral("Klassenarbeit"), AssessmentType::written, 1,
                                                 CalendarDay::of(2024, 10, 7), Decimal(1)));
        assessment = test::waitFor(assessments->getAssessmentsForClass(classA)).first();
        // Goes past the `grades` wrapper, so what a test stores or reads here is not counted,
        // delayed or made to fail.
        stored = std::make_shared<GradeRepositoryImpl>(db, encryption);
    }

    // The first call ties the scope to the session of that moment and later calls reuse it, so a
    // test that replaces the session does so before opening a screen. The reference stays valid
    // until `assessmentModels` is cleared.
    Screen& openAssessment(QList<StudentUIModel> students)
    {
        if (!scope) {
            scope = std::make_unique<ProviderScope>();
            scope->setContainer(session.get());
        }
        auto model = std::make_unique<Screen>();
        model->setScope(scope.get());
        model->open(QuickAssessmentGradingArgs{schoolClass, std::move(students), assessment});
        assessmentModels.push_back(std::move(model));
        return *assessmentModels.back();
    }

    static void waitReady(Screen& model)
    {
        // ASSERT needs a void function and ends this helper alone; the calling test continues
        // after a timeout.
        ASSERT_TRUE(test::waitUntil([&] { return model.noteLoaded() && model.form()->enabled(); }));
    }

    // A null value stores a grade that has just a note.
    void storeGrade(const QString& student, std::optional<int> value, std::optional<QString> note)
    {
        std::optional<Decimal> decimal;
        if (value) {
            decimal = Decimal(*value);
        }
        test::waitFor(stored->addGrade(assessment.id, note, student, decimal));
    }

    // The query returns the pupil's grades for other assessments too, hence the filter by id. Null
    // means that no grade is left for this assessment.
    std::optional<GradeEntity> gradeOf(const QString& student)
    {
        std::optional<GradeEntity> found;
        for (const GradeEntity& grade : test::waitFor(stored->getGradesForStudents({student}))) {
            if (grade.assessmentId == assessment.id) {
                found = grade;
            }
        }
        return found;
    }

    AssessmentEntity assessment;
    std::shared_ptr<GradeRepositoryImpl> stored;
};

// Each row starts from a clean pupil, stores the old grade, plays the visit and reads the row back
// from the database. The tap is a zero-based option index: with the scale from 1 to 6, index 1
// gives the grade 2.
TEST_F(QuickAssessmentGradingTest, WeiterWritesTheVisitAsTheTeacherLeftIt)
{
    struct Case
    {
        const char* name;
        std::optional<int> storedValue;
        std::optional<QString> storedNote;
        // The option tapped (the stored one again clears it), or none.
        std::optional<int> tap;
        // The whole text of the note field after typing, not an addition to the stored note; a row
        // that keeps its note repeats it.
        QString typed;
        // Whether a grade still exists afterwards. If not, `value` and `note` are not compared.
        bool gradeLeft;
        std::optional<Decimal> value;
        std::optional<QString> note;
    };
    // Second row traced: 3 is stored and index 2 is the option 3, so the tap clears it; with an
    // empty note nothing is left and the grade is deleted. In the third row "krank" keeps the
    // grade alive without a value.
    const Case cases[] = {
        {"a pick with a note", std::nullopt, std::nullopt, 1, "gut", true, Decimal(2), QStringLiteral("gut")},
        {"the stored grade cleared with an empty note is deleted", 3, std::nullopt, 2, "", false, std::nullopt,
         std::nullopt},
        {"cleared with a note: a grade without value", 3, std::nullopt, 2, "krank", true, std::nullopt,
         QStringLiteral("krank")},
        {"only a note typed: it is kept", std::nullopt, std::nullopt, std::nullopt, "nachschreiben", true, std::nullopt,
         QStringLiteral("nachschreiben")},
        {"a note typed beside a stored grade", 4, std::nullopt, std::nullopt, "Heft", true, Decimal(4),
         QStringLiteral("Heft")},
        {"the note of a note-only grade emptied: deleted", std::nullopt, QStringLiteral("alt"), std::nullopt, "", false,
         std::nullopt, std::nullopt},
        {"nothing changed", 5, QStringLiteral("alt"), std::nullopt, "alt", true, Decimal(5), QStringLiteral("alt")},
    };
    for (const Case& c : cases) {
        // The previous row's screen goes first, so that it no longer exists when the data beneath
        // it is reset.
        assessmentModels.clear();
        test::waitFor(stored->deleteAssessmentGrade(assessment.id, pupil));
        if (c.storedValue || c.storedNote) {
            storeGrade(pupil, c.storedValue, c.storedNote);
        }
        // The counters still hold the previous row's writes, and the last row expects a sum of 0.
        grades->saves = 0;
        grades->deletions = 0;
        Screen& model = openAssessment(allPupils());
        waitReady(model);
        // Has to be compared before the typing below replaces the loaded note.
        EXPECT_EQ(model.note(), c.storedNote.value_or(QString())) << c.name;
        if (c.tap) {
            model.form()->tapOption(*c.tap);
        }
        model.setNote(c.typed);
        test::waitFor(model.saveAndContinue(false));
        EXPECT_EQ(model.position(), 1) << c.name;
        const std::optional<GradeEntity> grade = gradeOf(pupil);
        ASSERT_EQ(grade.has_value(), c.gradeLeft) << c.name;
        if (grade) {
            EXPECT_EQ(grade->value, c.value) << c.name;
            EXPECT_EQ(grade->note, c.note) << c.name;
        }
        // The view compares the characters; comparing two plain char pointers would compare
        // addresses. The text has to match the row's name exactly for the check to run.
        if (std::string_view(c.name) == "nothing changed") {
            EXPECT_EQ(grades->saves + grades->deletions, 0);
        }
    }
}

TEST_F(QuickAssessmentGradingTest, AFailedSaveKeepsThePupilWithValueAndNoteAndRetries)
{
    Screen& model = openAssessment(allPupils());
    waitReady(model);
    model.form()->tapOption(0);
    model.setNote(QStringLiteral("sehr gut"));
    // The wrapper reads the flag when a write starts, so it is set before the save and taken back
    // once the save has finished.
    grades->failing = true;
    test::waitFor(model.saveAndContinue(false));
    grades->failing = false;
    EXPECT_EQ(model.position(), 0);
    EXPECT_EQ(model.note(), QStringLiteral("sehr gut"));
    EXPECT_EQ(model.form()->selectedIndex(), 0);
    EXPECT_EQ(toast(), defaultWriteFailureMessage);
    // The refusal is thrown before the write reaches the real repository, so no grade may exist
    // yet.
    EXPECT_FALSE(gradeOf(pupil));

    // Leaving after a failure stays too; then it goes through.
    grades->failing = true;
    // The spy is connected before the save, or a signal sent during it would go unnoticed.
    const QSignalSpy leaving(&model, &Screen::leaving);
    test::waitFor(model.saveAndContinue(true));
    grades->failing = false;
    EXPECT_EQ(leaving.count(), 0);
    // Nothing is tapped or typed again: the grade 1 and the note checked below come from the input
    // kept through both failures.
    test::waitFor(model.saveAndContinue(false));
    EXPECT_EQ(model.position(), 1);
    EXPECT_EQ(gradeOf(pupil)->value, Decimal(1));
    EXPECT_EQ(gradeOf(pupil)->note, QStringLiteral("sehr gut"));
}

// Clara's write takes the one queued delay and occupies the commands for 200 ms. The pupil's save
// falls into that time, so the screen stays at position 0, and the same save succeeds once the
// first write is done.
TEST_F(QuickAssessmentGradingTest, WhileTheGradeCommandsAreBusyWeiterStaysWithoutAMessage)
{
    Screen& model = openAssessment(allPupils());
    waitReady(model);
    // Another write holds the session's grade commands.
    grades->delays = {200};
    auto holding =
        session->read(gradeCommandsProvider)->saveAssessmentGrade(assessment.id, std::nullopt, clara, Decimal(6));
    model.form()->tapOption(1);
    test::waitFor(model.saveAndContinue(false));
    EXPECT_EQ(model.position(), 0);
    EXPECT_EQ(toast(), std::nullopt);
    // Waiting here frees the commands for the second attempt and shows that the refused save did
    // not disturb Clara's write.
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(holding))));
    test::waitFor(model.saveAndContinue(false));
    EXPECT_EQ(model.position(), 1);
    EXPECT_EQ(gradeOf(pupil)->value, Decimal(2));
}

TEST_F(QuickAssessmentGradingTest, InReadOnlyModeTheFormTakesNoInputAndWeiterOnlyMovesOn)
{
    // The flag is set before the new session is made, and no screen is open yet, so the scope is
    // created over this session.
    readonly = true;
    session = makeQuickSession();
    Screen& model = openAssessment(allPupils());
    // `waitReady` would time out here, because it also waits for an enabled form.
    ASSERT_TRUE(test::waitUntil([&] { return model.noteLoaded(); }));
    EXPECT_FALSE(model.form()->enabled());
    model.setNote(QStringLiteral("nicht gespeichert"));
    test::waitFor(model.saveAndContinue(false));
    EXPECT_EQ(model.position(), 1);
    EXPECT_EQ(grades->saves + grades->deletions, 0);
}

// No grade is picked on the way; each save merely moves on, and the last one leaves. With three
// pupils the first visit shows "1 von 3" and a progress of 1/3, the last one a progress of 1.
TEST_F(QuickAssessmentGradingTest, AfterTheLastPupilItReturnsWithTheCount)
{
    struct Case
    {
        const char* name;
        QList<StudentUIModel> students;
        QString message;
    };
    const Case cases[] = {
        {"three pupils", allPupils(), QStringLiteral("Alle 3 Lernenden bearbeitet.")},
        {"one pupil", pupils({ben}), QStringLiteral("Alle 1 Lernenden bearbeitet.")},
    };
    for (const Case& c : cases) {
        // The toast of the previous row would otherwise still be the current one.
        clearToasts();
        Screen& model = openAssessment(c.students);
        const QSignalSpy leaving(&model, &Screen::leaving);
        for (int i = 0; i < c.students.size(); ++i) {
            waitReady(model);
            EXPECT_EQ(model.positionText(), QStringLiteral("%1 von %2").arg(i + 1).arg(c.students.size())) << c.name;
            EXPECT_DOUBLE_EQ(model.progressValue(), double(i + 1) / c.students.size()) << c.name;
            test::waitFor(model.saveAndContinue(false));
        }
        EXPECT_EQ(leaving.count(), 1) << c.name;
        EXPECT_EQ(toast(), c.message) << c.name;
    }
}

TEST_F(QuickAssessmentGradingTest, AStoredNoteSurvivesAPickRightAfterOpening)
{
    storeGrade(pupil, 3, QStringLiteral("alt"));
    Screen& model = openAssessment(allPupils());
    // Whether the note is already there depends on timing. If it is not, the form must be
    // disabled, and the tap on index 5 must not cost the pupil the stored note.
    if (!model.noteLoaded()) {
        EXPECT_FALSE(model.form()->enabled());
        model.form()->tapOption(5);
    }
    waitReady(model);
    EXPECT_EQ(model.note(), QStringLiteral("alt"));
    EXPECT_TRUE(model.hasNote());
    model.form()->tapOption(1);
    test::waitFor(model.saveAndContinue(false));
    EXPECT_EQ(gradeOf(pupil)->value, Decimal(2));
    EXPECT_EQ(gradeOf(pupil)->note, QStringLiteral("alt"));
}

}  // namespace
}  // namespace sorvantik
