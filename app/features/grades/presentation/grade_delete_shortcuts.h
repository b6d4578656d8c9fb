#pragma once

#include "app/core/presentation/keyboard/shortcut_bindings.h"

namespace sorvantik {

// Backspace and Delete on a grade: the key table of the catalogue's "Notenmatrix" group, which
// the grade matrix adds to its own keys.
class GradeDeleteShortcuts
{
public:
    GradeDeleteShortcuts() = delete;

    static const ShortcutBindings& bindings();
};

}  // namespace sorvantik
