/*
 * Runs the grade dialog and the override dialog from stored data to submit and back to storage,
 * without a window. A dialog is built from what is stored at that moment; submit then saves,
 * deletes or writes nothing, and on success gives its frame a result, which the tests take as
 * closed. After a refused or busy write the frame stays without a result.
 */
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/grades/presentation/dialogs/assessment_grade_dialog.h"
#include "app/features/grades/presentation/dialogs/grade_override_dialog.h"
#include "app/features/grades/presentation/tests/grade_dialogs_fixture.h"
#include "packages/class_register/grades/overrides/override_target_policy.h"
#include "packages/core/grading/grading_system_registry.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The grade and override dialogs over the real database, settled through a frame of their own.
class GradeDialogFlowsTest : public test::GradeDialogsTest
{
protected:
    void SetUp() override
    {
        GradeDialogsTest::SetUp();
        assessment = addAssessment(QStringLiteral("Klausur 1"));
    }

    void storeGrade(std::optional<int> value, std::optional<QString> note)
    {
        std::optional<Decimal> decimal;
        if (value) {
            decimal = Decimal(*value);
        }
        ASSERT_TRUE(isWriteOk(test::waitFor(
            session->read(gradeCommandsProvider)->saveAssessmentGrade(assessment.id, note, pupil, decimal))));
    }

    std::optional<GradeEntity> storedGrade()
    {
        const QList<GradeEntity> all = storedGrades();
        // The tests use one pupil and one assessment, so the first entry is the grade meant.
        return all.isEmpty() ? std::nullopt : std::optional<GradeEntity>(all.first());
    }

    // The stored grade is read when this is called, so a test builds a new dialog after a save to
    // hand it the new state.
    std::unique_ptr<AssessmentGradeDialog> gradeDialog()
    {
        return std::make_unique<AssessmentGradeDialog>(
            AssessmentGradeDialog::Inputs{assessment, QStringLiteral("Anna Adler"), storedGrade(), schoolClass,
                                          studentOf(classA, pupil)},
            session->read(gradeCommandsProvider), nullptr);
    }

    // Without an override for exactly this scope and kind `existing` stays empty, and the dialog
    // starts as for a new one.
    std::unique_ptr<GradeOverrideDialog> overrideDialog(GradeScope scope, GradeOverrideKind kind)
    {
        std::optional<GradeOverrideEntity> existing;
        for (const GradeOverrideEntity& entry : storedOverrides()) {
            if (entry.scope == scope && entry.kind == kind) {
                existing = entry;
            }
        }
        return std::make_unique<GradeOverrideDialog>(GradeOverrideDialog::Inputs{QStringLiteral("Anna Adler"), existing,
                                                                                 schoolClass.examGradingSystem, kind,
                                                                                 scope, pupil},
                                                     session->read(gradeOverrideCommandsProvider), nullptr);
    }

    // Taps the option of that value in the dialog's grade input.
    static void pick(UniversalGradingFormModel* form, int gradeValue)
    {
        // The label's position is the option's index: with labels that run from 1, grade 2 sits at
        // index 1. A value without a label gives -1. Tapping the selected option again clears it.
        form->tapOption(form->optionLabels().indexOf(QString::number(gradeValue)));
    }

    AssessmentEntity assessment;
    // Takes the result of a test's first successful submit. It keeps that result, so a second
    // dialog in the same test needs a frame of its own, or the check for closing would hold from
    // the start.
    DialogFrameModel frame{DialogDescription{}, 800};
    bool closed() const { return frame.result().has_value(); }
};

TEST_F(GradeDialogFlowsTest, FertigSavesValueAndNoteAndANoteAloneMakesAGradeWithoutValue)
{
    const std::unique_ptr<AssessmentGradeDialog> dialog = gradeDialog();
    EXPECT_FALSE(dialog->hasGrade());
    // The surrounding blanks are cut off, and the remaining text is enough to create a grade whose
    // value stays empty.
    dialog->setNote(QStringLiteral("  nachschreiben "));
    test::waitFor(dialog->submit(&frame));
    EXPECT_TRUE(closed());
    ASSERT_TRUE(storedGrade());
    EXPECT_EQ(storedGrade()->value, std::nullopt);
    EXPECT_EQ(storedGrade()->note, QStringLiteral("nachschreiben"));

    const std::unique_ptr<AssessmentGradeDialog> again = gradeDialog();
    DialogFrameModel second(DialogDescription{}, 800);
    EXPECT_EQ(again->note(), QStringLiteral("nachschreiben"));
    pick(again->form(), 2);
    EXPECT_EQ(again->selected(), Decimal(2));
    test::waitFor(again->submit(&second));
    EXPECT_TRUE(second.result().has_value());
    // The same grade now has a value, and the note that was only carried along is kept.
    EXPECT_EQ(storedGrade()->value, Decimal(2));
    EXPECT_EQ(storedGrade()->note, QStringLiteral("nachschreiben"));
}

TEST_F(GradeDialogFlowsTest, ClearingValueAndNoteDeletesTheGradeAndWithoutAGradeTheDialogOnlyCloses)
{
    storeGrade(3, QStringLiteral("gut"));
    const std::unique_ptr<AssessmentGradeDialog> dialog = gradeDialog();
    ASSERT_TRUE(dialog->hasGrade());
    EXPECT_EQ(dialog->selected(), Decimal(3));
    // 3 is already selected, so this tap removes the selection. With a note of blanks alone
    // nothing is left to keep, and submit deletes the grade.
    pick(dialog->form(), 3);
    EXPECT_EQ(dialog->selected(), std::nullopt);
    dialog->setNote(QStringLiteral("  "));
    test::waitFor(dialog->submit(&frame));
    EXPECT_TRUE(closed());
    EXPECT_FALSE(storedGrade());

    // The counter is taken before the empty submit; comparing it afterwards shows that not even a
    // delete was attempted.
    const int writes = grades->writes;
    const std::unique_ptr<AssessmentGradeDialog> empty = gradeDialog();
    DialogFrameModel second(DialogDescription{}, 800);
    test::waitFor(empty->submit(&second));
    EXPECT_TRUE(second.result().has_value());
    EXPECT_EQ(grades->writes, writes);
}

TEST_F(GradeDialogFlowsTest, AFailingOrBusyWriteKeepsTheDialogOpenWithItsValues)
{
    storeGrade(3, std::nullopt);
    const std::unique_ptr<AssessmentGradeDialog> dialog = gradeDialog();
    pick(dialog->form(), 1);
    dialog->setNote(QStringLiteral("sehr gut"));
    // The refused write leaves 3 in storage while the dialog still holds 1 and its note, ready for
    // another try.
    grades->failing = true;
    test::waitFor(dialog->submit(&frame));
    EXPECT_FALSE(closed());
    EXPECT_EQ(dialog->selected(), Decimal(1));
    EXPECT_EQ(dialog->note(), QStringLiteral("sehr gut"));
    EXPECT_EQ(storedGrade()->value, Decimal(3));

    // A write of the same commands still running answers busy.
    grades->failing = false;
    grades->delayMs = 200;
    // The task starts at the call and is held for 200 ms, so the submit that follows meets a write
    // in progress. The delete still completes and removes the stored 3.
    auto running = session->read(gradeCommandsProvider)->deleteAssessmentGrade(assessment.id, pupil);
    test::waitFor(dialog->submit(&frame));
    EXPECT_FALSE(closed());
    EXPECT_EQ(dialog->selected(), Decimal(1));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(running))));

    grades->delayMs = 0;
    // By now the grade the dialog opened with is gone, yet its values are still there and submit
    // stores 1 anew.
    test::waitFor(dialog->submit(&frame));
    EXPECT_TRUE(closed());
    EXPECT_EQ(storedGrade()->value, Decimal(1));
}

TEST_F(GradeDialogFlowsTest, AnOverrideAtFilterZeroTargetsTheYearAndKeepsItsNote)
{
    const GradeScope scope = OverrideTargetPolicy::resolve(0);
    ASSERT_EQ(scope, GradeScope::year);
    ASSERT_TRUE(isWriteOk(test::waitFor(session->read(gradeOverrideCommandsProvider)
                                            ->set(QStringLiteral("noten_1_6"), GradeOverrideKind::total,
                                                  QStringLiteral("Zeugnis"), scope, pupil, Decimal(2)))));
    const std::unique_ptr<GradeOverrideDialog> dialog = overrideDialog(scope, GradeOverrideKind::total);
    EXPECT_TRUE(dialog->hasOverride());
    EXPECT_EQ(dialog->selected(), Decimal(2));
    pick(dialog->form(), 1);
    // The test touches only the value: submit has to pass on the existing note "Zeugnis", and the
    // override must be replaced, not joined by a second one.
    test::waitFor(dialog->submit(&frame));
    EXPECT_TRUE(closed());
    const QList<GradeOverrideEntity> stored = storedOverrides();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().scope, GradeScope::year);
    EXPECT_EQ(stored.first().value, Decimal(1));
    EXPECT_EQ(stored.first().note, QStringLiteral("Zeugnis"));
    EXPECT_EQ(stored.first().gradingSystemId, QStringLiteral("noten_1_6"));
}

TEST_F(GradeDialogFlowsTest, SpeichernWithoutASelectionWritesNothingOrRemovesTheOverride)
{
    const std::unique_ptr<GradeOverrideDialog> empty = overrideDialog(GradeScope::semester1, GradeOverrideKind::oral);
    test::waitFor(empty->submit(&frame));
    EXPECT_TRUE(closed());
    EXPECT_TRUE(storedOverrides().isEmpty());

    ASSERT_TRUE(isWriteOk(test::waitFor(session->read(gradeOverrideCommandsProvider)
                                            ->set(QStringLiteral("noten_1_6"), GradeOverrideKind::oral, std::nullopt,
                                                  GradeScope::semester1, pupil, Decimal(4)))));
    const std::unique_ptr<GradeOverrideDialog> existing =
        overrideDialog(GradeScope::semester1, GradeOverrideKind::oral);
    // Tapping 4 again clears the stored choice, and for an override that means removing it on
    // submit, with no question asked.
    pick(existing->form(), 4);
    EXPECT_EQ(existing->selected(), std::nullopt);
    DialogFrameModel second(DialogDescription{}, 800);
    test::waitFor(existing->submit(&second));
    EXPECT_TRUE(second.result().has_value());
    EXPECT_TRUE(storedOverrides().isEmpty());
}

TEST_F(GradeDialogFlowsTest, ReadOnlyRefusesToOpenEitherDialog)
{
    // Set only now, because SetUp has already needed a writable database for the pupil and the
    // assessment.
    test::waitFor(db->setReadonly(true));
    // A plain QObject is enough as context, since show answers false and no dialog has to appear.
    QObject context;
    EXPECT_FALSE(test::waitFor(AssessmentGradeDialog::show(
        &context, *session,
        AssessmentGradeDialog::Inputs{assessment, QStringLiteral("Anna Adler"), std::nullopt, schoolClass,
                                      studentOf(classA, pupil)})));
    EXPECT_FALSE(test::waitFor(GradeOverrideDialog::show(
        &context, *session,
        GradeOverrideDialog::Inputs{QStringLiteral("Anna Adler"), std::nullopt, schoolClass.examGradingSystem,
                                    GradeOverrideKind::total, GradeScope::year, pupil})));
}

}  // namespace
}  // namespace sorvantik
