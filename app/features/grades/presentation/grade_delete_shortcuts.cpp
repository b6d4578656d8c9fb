/*
 * Takes the key table from the shortcut catalogue on first use and returns that same table
 * afterwards.
 */
#include "app/features/grades/presentation/grade_delete_shortcuts.h"

#include "app/core/presentation/keyboard/shortcut_catalogue.h"

namespace sorvantik {

const ShortcutBindings& GradeDeleteShortcuts::bindings()
{
    static const ShortcutBindings table = shortcutGroup(ShortcutGroupId::gradeMatrix).bindings();
    return table;
}

}  // namespace sorvantik
