/*
 * Drives the assessment form without its QML: the tests build an AssessmentFormDialog over the
 * fixture's class and session, change it through the calls a user's input would make, and check
 * its properties or the stored rows. Saving tests pass `frame` to submit() and wait for the task;
 * a result in the frame means the dialog closed. The form's starting values depend on the existing
 * assessment, the given semester and the day, so these are set up before form() is called. The
 * deletion question and the layout limit are static and need no fixture.
 */
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/grades/presentation/dialogs/assessment_form_dialog.h"
#include "app/features/grades/presentation/tests/grade_dialogs_fixture.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

Decimal decimal(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

class AssessmentFormDialogTest : public test::GradeDialogsTest
{
protected:
    // Uses the session as it is at the call, so a test that replaces the session must do so first.
    std::unique_ptr<AssessmentFormDialog> form(std::optional<AssessmentEntity> existing = std::nullopt,
                                               std::optional<int> currentSemester = std::nullopt)
    {
        return std::make_unique<AssessmentFormDialog>(
            AssessmentFormDialog::Inputs{schoolClass, {}, currentSemester, std::move(existing)}, *session, nullptr);
    }

    // The dialog frame a save settles: closed once it holds a result.
    DialogFrameModel frame{DialogDescription{}, 800};
    bool closed() const { return frame.result().has_value(); }
};

TEST_F(AssessmentFormDialogTest, TheFormStartsFromTheAssessmentTheGivenSemesterOrTodaysSemester)
{
    AssessmentEntity existing = addAssessment(QStringLiteral("Klausur 2"), 2, CalendarDay::of(2025, 3, 3));
    // Changed in the local copy only, not in the database: the form takes its values from the
    // entity it is given.
    existing.weight = decimal("2.5");
    existing.type = AssessmentType::oral;
    struct Case
    {
        const char* name;
        std::optional<AssessmentEntity> existing;
        std::optional<int> given;
        CalendarDay today;
        int semester;
        QString weightText;
        CalendarDay date;
    };
    // In the first case the given semester is 1 and the day lies in October, so the expected 2 can
    // only come from the existing assessment.
    const Case cases[] = {
        {"an existing assessment keeps its own", existing, 1, CalendarDay::of(2024, 10, 7), 2, "2,5",
         CalendarDay::of(2025, 3, 3)},
        {"a new one takes the given semester", std::nullopt, 2, CalendarDay::of(2024, 10, 7), 2, "1",
         CalendarDay::of(2024, 10, 7)},
        {"without one, today's in the class's year (first)", std::nullopt, std::nullopt, CalendarDay::of(2024, 10, 7),
         1, "1", CalendarDay::of(2024, 10, 7)},
        {"without one, today's in the class's year (second)", std::nullopt, std::nullopt, CalendarDay::of(2025, 2, 1),
         2, "1", CalendarDay::of(2025, 2, 1)},
    };
    for (const Case& c : cases) {
        // Each case gets a new session, made after its day is set, so that no state from the
        // previous case's day carries over.
        session.reset();
        today = c.today;
        session = makeSession();
        const std::unique_ptr<AssessmentFormDialog> dialog = form(c.existing, c.given);
        EXPECT_EQ(dialog->semester(), c.semester) << c.name;
        EXPECT_EQ(dialog->weightText(), c.weightText) << c.name;
        EXPECT_EQ(dialog->date(), c.date) << c.name;
        // Index 0 is written and 1 is oral; the existing assessment was made oral above so that it
        // differs from a new form's default.
        EXPECT_EQ(dialog->typeIndex(), c.existing ? 1 : 0) << c.name;
        EXPECT_EQ(dialog->editing(), c.existing.has_value()) << c.name;
    }
}

TEST_F(AssessmentFormDialogTest, TheLabelsUseTheCountrysWordsWithANoBreakSpace)
{
    const std::unique_ptr<AssessmentFormDialog> dialog = form();
    EXPECT_EQ(dialog->nameLabel(), QStringLiteral("Name (z.\u00A0B. Klausur 1)"));
    EXPECT_EQ(dialog->semesterItems(), (QStringList{"1. Halbjahr", "2. Halbjahr"}));
    EXPECT_EQ(dialog->typeItems(), (QStringList{"Schriftlich", QStringLiteral(u"Mündlich (z.\u00a0B. Referat)")}));
}

TEST_F(AssessmentFormDialogTest, TypedWeightsSetTheWeightOrShowTheRangeAndKeepThePreviousOne)
{
    struct Case
    {
        QStringList typed;
        const char* weight;
        QString error;
    };
    // Refused input leaves the last accepted weight. In {"2,5", "12", ""} the first text sets 2.5,
    // 12 exceeds the range and shows the error, and the empty text clears the error without
    // touching 2.5. A dot is read like a comma, but 1e1 is refused although its value, 10, would
    // be in range.
    const Case cases[] = {
        {{"2,5"}, "2.5", ""},          {{"12"}, "1", "0,1 bis 10"},  {{""}, "1", ""},
        {{"0,1"}, "0.1", ""},          {{"10,0"}, "10", ""},         {{"2,5", "12", ""}, "2.5", ""},
        {{"0,05"}, "1", "0,1 bis 10"}, {{"1e1"}, "1", "0,1 bis 10"}, {{"2.75"}, "2.75", ""},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<AssessmentFormDialog> dialog = form();
        for (const QString& text : c.typed) {
            dialog->editWeight(text);
        }
        const QString steps = c.typed.join(QStringLiteral(" → "));
        EXPECT_EQ(dialog->weight(), decimal(c.weight)) << steps.toStdString();
        EXPECT_EQ(dialog->weightError(), c.error) << steps.toStdString();
        // The field keeps what was typed even when it is refused, so after "12" the text and the
        // weight differ.
        EXPECT_EQ(dialog->weightText(), c.typed.last()) << steps.toStdString();
    }
}

TEST_F(AssessmentFormDialogTest, TheSliderStoresItsValueRoundedToOneDecimalAndClearsTheError)
{
    const std::unique_ptr<AssessmentFormDialog> dialog = form();
    // Leaves an error showing, which the slider must then clear.
    dialog->editWeight(QStringLiteral("12"));
    // As doubles, 0.1 + 0.2 is slightly more than 0.3, so the exact comparisons below fail unless
    // the value is rounded before it is stored.
    dialog->slide(0.1 + 0.2);
    EXPECT_EQ(dialog->weight(), decimal("0.3"));
    EXPECT_EQ(dialog->weightValue(), 0.3);
    EXPECT_EQ(dialog->weightText(), QStringLiteral("0,3"));
    EXPECT_EQ(dialog->weightError(), QString());
    // 2.25 has an exact binary form and is a true tie: it must go up to 2.3, where rounding half
    // to even would give 2.2.
    dialog->slide(2.25);
    EXPECT_EQ(dialog->weight(), decimal("2.3"));
    EXPECT_EQ(dialog->weightText(), QStringLiteral("2,3"));
}

TEST_F(AssessmentFormDialogTest, ADateInTheOtherSemesterSwitchesTheSelectionWhichTheTeacherCanSwitchBack)
{
    const std::unique_ptr<AssessmentFormDialog> dialog = form();
    // The switch below proves something only if the form starts in the first semester.
    ASSERT_EQ(dialog->semester(), 1);
    dialog->setDate(CalendarDay::of(2025, 2, 3));
    EXPECT_EQ(dialog->semester(), 2);
    EXPECT_EQ(dialog->dateText(), QStringLiteral("03.02.2025"));
    // Index 0 is the first semester. The teacher's choice holds although the date, 3 February,
    // lies in the second.
    dialog->setSemesterIndex(0);
    EXPECT_EQ(dialog->semester(), 1);
    // The first semester ends on 31 January.
    dialog->setDate(CalendarDay::of(2025, 1, 31));
    EXPECT_EQ(dialog->semester(), 1);
}

TEST_F(AssessmentFormDialogTest, SpeichernIsSilentWhileTheNameIsBlankOrTheWeightErrorShowsThenCreates)
{
    const std::unique_ptr<AssessmentFormDialog> dialog = form();
    dialog->setName(QStringLiteral("   "));
    // Both refused saves, first for a name of blanks and then for a weight of 12, must neither
    // store a row nor settle the frame. The same dialog then saves once the weight is valid.
    test::waitFor(dialog->submit(&frame));
    dialog->setName(QStringLiteral("  Test 1 "));
    dialog->editWeight(QStringLiteral("12"));
    test::waitFor(dialog->submit(&frame));
    EXPECT_TRUE(storedAssessments().isEmpty());
    EXPECT_FALSE(closed());

    dialog->editWeight(QStringLiteral("2,5"));
    dialog->setTypeIndex(1);
    dialog->setDate(CalendarDay::of(2025, 3, 3));
    test::waitFor(dialog->submit(&frame));
    const QList<AssessmentEntity> stored = storedAssessments();
    ASSERT_EQ(stored.size(), 1);
    // The blanks around the typed name are gone in the stored one.
    EXPECT_EQ(stored.first().name, QStringLiteral("Test 1"));
    EXPECT_EQ(stored.first().type, AssessmentType::oral);
    // No semester was picked: the 2 follows from the date, 3 March.
    EXPECT_EQ(stored.first().semester, 2);
    EXPECT_EQ(stored.first().date, CalendarDay::of(2025, 3, 3));
    EXPECT_EQ(stored.first().weight, decimal("2.5"));
    EXPECT_TRUE(closed());
}

TEST_F(AssessmentFormDialogTest, EditingChangesTheStoredAssessmentAndARefusedWriteKeepsTheDialogOpen)
{
    const AssessmentEntity existing = addAssessment(QStringLiteral("Klausur 1"));
    const std::unique_ptr<AssessmentFormDialog> dialog = form(existing);
    dialog->setName(QStringLiteral("Klausur 1b"));
    dialog->slide(3.0);
    // Makes the database refuse the write. The dialog must keep the typed name while the row keeps
    // the old one, so that the same submit() can succeed later.
    test::waitFor(db->setReadonly(true));
    test::waitFor(dialog->submit(&frame));
    EXPECT_FALSE(closed());
    EXPECT_EQ(dialog->name(), QStringLiteral("Klausur 1b"));
    EXPECT_EQ(storedAssessments().first().name, QStringLiteral("Klausur 1"));

    test::waitFor(db->setReadonly(false));
    test::waitFor(dialog->submit(&frame));
    EXPECT_TRUE(closed());
    ASSERT_EQ(storedAssessments().size(), 1);
    // One row with the old id shows that the assessment was changed and not added a second time.
    EXPECT_EQ(storedAssessments().first().id, existing.id);
    EXPECT_EQ(storedAssessments().first().name, QStringLiteral("Klausur 1b"));
    EXPECT_EQ(storedAssessments().first().weight, Decimal(3));
}

TEST(AssessmentFormRulesTest, TheDeleteQuestionCountsTheGradesAndTypeAndSemesterStackBelow400)
{
    EXPECT_EQ(AssessmentFormDialog::deleteMessage(QStringLiteral("Test 1"), 0),
              QStringLiteral("„Test 1“ wird mit 0 Noten auf allen Geräten gelöscht."));
    EXPECT_EQ(AssessmentFormDialog::deleteMessage(QStringLiteral("Test 1"), 1),
              QStringLiteral("„Test 1“ wird mit einer Note auf allen Geräten gelöscht."));
    EXPECT_EQ(AssessmentFormDialog::deleteMessage(QStringLiteral("Test 1"), 7),
              QStringLiteral("„Test 1“ wird mit 7 Noten auf allen Geräten gelöscht."));
    // The limit itself already counts as wide enough.
    EXPECT_FALSE(AssessmentFormDialog::sideBySide(399));
    EXPECT_TRUE(AssessmentFormDialog::sideBySide(400));
}

}  // namespace
}  // namespace sorvantik
