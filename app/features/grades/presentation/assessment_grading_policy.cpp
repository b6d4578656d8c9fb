/*
 * Turns one visit into at most one write. The order of the checks matters: a touched visit is
 * settled by its pick and note, and only an untouched one is compared with the stored grade.
 */
#include "app/features/grades/presentation/assessment_grading_policy.h"

namespace sorvantik {

namespace {

using Kind = AssessmentGradeWrite::Kind;

AssessmentGradeWrite save(std::optional<Decimal> value, const QString& note)
{
    return {Kind::save, std::move(value), note.isEmpty() ? std::nullopt : std::optional<QString>(note)};
}

}  // namespace

AssessmentGradeWrite AssessmentGradingPolicy::decide(const AssessmentVisit& visit)
{
    const bool noteEmpty = visit.note.isEmpty();
    if (visit.touched) {
        if (visit.pickedValue || visit.pickedLabel || !noteEmpty) {
            return save(visit.pickedValue, visit.note);
        }
        return visit.existing ? AssessmentGradeWrite{Kind::remove} : AssessmentGradeWrite{};
    }
    const QString storedNote = visit.existing ? visit.existing->trimmedNote() : QString();
    // The visit's note is already trimmed, so it is compared with the trimmed stored one: a stored
    // " gut " against "gut" writes nothing.
    if (visit.note == storedNote) {
        return {};
    }
    // The stored value goes along with the changed note. With a stored value of 2 and an emptied
    // note, this saves 2 without a note and deletes nothing.
    if (visit.existing && visit.existing->value) {
        return save(visit.existing->value, visit.note);
    }
    if (noteEmpty) {
        return visit.existing ? AssessmentGradeWrite{Kind::remove} : AssessmentGradeWrite{};
    }
    return save(std::nullopt, visit.note);
}

}  // namespace sorvantik
