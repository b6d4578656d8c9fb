#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// What a grade-and-note input of a day turns into: saveValue and saveNoteOnly save the
// participation (the latter without value), mergeNote changes only the note,
// deleteParticipation ("delete" is a C++ keyword) removes value and note, none writes nothing.
enum class ParticipationAction { saveValue, saveNoteOnly, mergeNote, deleteParticipation, none };

// The one rule for a day's participation grade: left without a value and without a note (a blank
// note is none), it is deleted rather than kept empty.
inline bool participationEmptied(bool hasValue, const std::optional<QString>& note)
{
    return !hasValue && (!note || note->trimmed().isEmpty());
}

}  // namespace sorvantik
