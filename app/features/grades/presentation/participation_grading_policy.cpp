/*
 * Compares a visit with the stored grade and picks the one write that follows from it.
 */
#include "app/features/grades/presentation/participation_grading_policy.h"

namespace sorvantik {

ParticipationAction ParticipationGradingPolicy::decide(const ParticipationVisit& visit)
{
    const QString storedNote = visit.existing ? visit.existing->trimmedNote() : QString();
    // The stored note is read trimmed to match the visit's note; otherwise outer spaces alone
    // would count as a change.
    const bool noteChanged = visit.note != storedNote;
    if (visit.touched) {
        // A pick may carry just a label, so either part counts as a grade.
        const bool picked = visit.pickedValue || visit.pickedLabel;
        return participationEmptied(picked, visit.note) ? ParticipationAction::deleteParticipation
                                                        : ParticipationAction::saveValue;
    }
    if (!noteChanged) {
        return ParticipationAction::none;
    }
    const bool hasValue = visit.existing && visit.existing->value.has_value();
    if (participationEmptied(hasValue, visit.note)) {
        return ParticipationAction::deleteParticipation;
    }
    return hasValue ? ParticipationAction::mergeNote : ParticipationAction::saveNoteOnly;
}

}  // namespace sorvantik
