/*
 * Runs a table of finished visits through the decision function and compares the single action
 * each one yields. Nothing is written: a visit is plain data, and the policy is called statically.
 * Touched rows show the grade field deciding between a save and a deletion, while untouched rows
 * show the note deciding alone, with the stored grade choosing between merging, a note-only save
 * and a deletion.
 */
#include "app/features/grades/presentation/participation_grading_policy.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Builds the grade a visit starts from. A null value leaves the entity's own value unset, which is
// how the table gets its note-only entries.
GradeEntity stored(std::optional<int> value, std::optional<QString> note)
{
    GradeEntity grade;
    grade.id = QStringLiteral("g1");
    grade.studentId = QStringLiteral("s1");
    grade.date = CalendarDay::fromEpochDays(20000);
    if (value) {
        grade.value = Decimal(*value);
    }
    grade.note = std::move(note);
    return grade;
}

TEST(ParticipationGradingPolicyTest, DecidesOneWriteFromTheVisit)
{
    struct Case
    {
        const char* name;
        // Filled by position: stored grade, note text, picked label, picked value, touched flag. A
        // new or reordered member of the visit shifts the meaning of each row below.
        ParticipationVisit visit;
        ParticipationAction expected;
    };
    // Label and value are separate members, so a row can give the label "2" with no value, and
    // that still has to count as a pick.
    const QString two = QStringLiteral("2");
    const Case cases[] = {
        {"touched, grade cleared, note empty: delete",
         {stored(3, std::nullopt), QString(), {}, {}, true},
         ParticipationAction::deleteParticipation},
        {"touched, grade cleared, note left: save without value",
         {stored(3, QStringLiteral("gut")), QStringLiteral("gut"), {}, {}, true},
         ParticipationAction::saveValue},
        {"touched, picked: save", {std::nullopt, QString(), two, Decimal(2), true}, ParticipationAction::saveValue},
        {"touched, label without value still counts as a pick",
         {std::nullopt, QString(), two, {}, true},
         ParticipationAction::saveValue},
        {"touched, same value as stored: still written",
         {stored(2, {}), QString(), two, Decimal(2), true},
         ParticipationAction::saveValue},
        {"untouched, note equal once both trimmed: nothing",
         {stored(2, QStringLiteral("  müde ")), QStringLiteral("müde"), {}, {}, false},
         ParticipationAction::none},
        {"untouched, value with note, note emptied: merge the empty note",
         {stored(2, QStringLiteral("müde")), QString(), {}, {}, false},
         ParticipationAction::mergeNote},
        {"untouched, value, note typed: merge",
         {stored(2, {}), QStringLiteral("neu"), {}, {}, false},
         ParticipationAction::mergeNote},
        {"untouched, no stored grade, note typed: note only",
         {std::nullopt, QStringLiteral("neu"), {}, {}, false},
         ParticipationAction::saveNoteOnly},
        {"untouched, note-only entry, note emptied: delete",
         {stored({}, QStringLiteral("alt")), QString(), {}, {}, false},
         ParticipationAction::deleteParticipation},
        {"untouched, note-only entry, note changed: note only",
         {stored({}, QStringLiteral("alt")), QStringLiteral("neu"), {}, {}, false},
         ParticipationAction::saveNoteOnly},
        {"untouched, nothing stored, nothing typed: nothing",
         {std::nullopt, QString(), {}, {}, false},
         ParticipationAction::none},
        {"untouched, a pick is ignored without the touched flag",
         {std::nullopt, QString(), two, Decimal(2), false},
         ParticipationAction::none},
    };
    for (const Case& c : cases) {
        // The row's name is printed on a mismatch, and EXPECT lets the remaining rows run.
        EXPECT_EQ(ParticipationGradingPolicy::decide(c.visit), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace sorvantik
