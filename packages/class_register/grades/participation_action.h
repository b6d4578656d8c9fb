#pragma once

namespace sorvantik {

// What a grade-and-note input of a day turns into: saveValue and saveNoteOnly save the
// participation (the latter without value), mergeNote changes only the note,
// deleteParticipation ("delete" is a C++ keyword) removes value and note, none writes nothing.
enum class ParticipationAction { saveValue, saveNoteOnly, mergeNote, deleteParticipation, none };

}  // namespace sorvantik
