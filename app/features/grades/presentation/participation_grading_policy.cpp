#include "app/features/grades/presentation/participation_grading_policy.h"

namespace sorvantik {

ParticipationAction ParticipationGradingPolicy::decide(const ParticipationVisit& visit)
{
    const bool noteEmpty = visit.note.isEmpty();
    const QString storedNote = visit.existing ? visit.existing->trimmedNote() : QString();
    const bool noteChanged = visit.note != storedNote;
    const bool hasValue = visit.existing && visit.existing->value.has_value();
    if (visit.touched) {
        const bool cleared = !visit.pickedValue && !visit.pickedLabel;
        return cleared && noteEmpty ? ParticipationAction::deleteParticipation : ParticipationAction::saveValue;
    }
    if (!noteChanged) {
        return ParticipationAction::none;
    }
    if (hasValue) {
        return ParticipationAction::mergeNote;
    }
    return noteEmpty ? ParticipationAction::deleteParticipation : ParticipationAction::saveNoteOnly;
}

}  // namespace sorvantik
