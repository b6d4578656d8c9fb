#pragma once

#include "app/core/presentation/keyboard/shortcut_bindings.h"
#include "packages/core/grading/grade_option.h"

#include <QList>

namespace sorvantik {

// The digit keys of a grade input: a digit enters the option labelled exactly that digit, on the
// main row and on the keypad alike.
class GradeDigitShortcuts
{
public:
    GradeDigitShortcuts() = delete;

    // One activator per digit whose label an option carries; the first option of a label keeps
    // its key. Labels other than a single digit get none.
    static ShortcutBindings bindings(const QList<GradeOption>& options);
};

}  // namespace sorvantik
