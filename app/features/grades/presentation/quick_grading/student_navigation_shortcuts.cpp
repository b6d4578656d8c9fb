/*
 * Looks a key press up in the shortcut catalogue and turns it into a next or previous student
 * signal, accepting the key only when something is connected to that signal.
 */
#include "app/features/grades/presentation/quick_grading/student_navigation_shortcuts.h"

#include "app/core/presentation/keyboard/shortcut_catalogue.h"

#include <QKeyEvent>

namespace sorvantik {

namespace {

const ShortcutBindings& navigationKeys()
{
    // Built on first use and then shared by all instances.
    static const ShortcutBindings table = shortcutGroup(ShortcutGroupId::quickGrading).bindings();
    return table;
}

}  // namespace

StudentNavigationShortcuts::StudentNavigationShortcuts(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void StudentNavigationShortcuts::keyPressEvent(QKeyEvent* event)
{
    const std::optional<ShortcutIntent> intent = navigationKeys().dispatch(*event);
    if (intent && std::holds_alternative<NextStudentIntent>(*intent)
        && isSignalConnected(QMetaMethod::fromSignal(&StudentNavigationShortcuts::nextStudent))) {
        Q_EMIT nextStudent();
        event->accept();
        return;
    }
    if (intent && std::holds_alternative<PreviousStudentIntent>(*intent)
        && isSignalConnected(QMetaMethod::fromSignal(&StudentNavigationShortcuts::previousStudent))) {
        Q_EMIT previousStudent();
        event->accept();
        return;
    }
    // An ignored key event goes on to the parent item, which can still act on it.
    event->ignore();
}

}  // namespace sorvantik
