/*
 * Forwards to the general module dialog with the module name fixed to "Students", passing
 * everything else through unchanged.
 */
#include "app/features/students/presentation/dialogs/dialog_support.h"

#include "app/core/utils/dialogs/module_dialog.h"

namespace sorvantik {

void openStudentsDialog(QObject* context, QString title, const char* files, QObject* state, double maxWidth)
{
    openModuleDialog(context, std::move(title), QStringLiteral("Students"), files, state, maxWidth);
}

}  // namespace sorvantik
