/*
 * Gives the exception one fixed message, which text also hands out without an exception.
 */
#include "packages/core/readonly_mode_exception.h"

namespace sorvantik {

ReadonlyModeException::ReadonlyModeException()
    : AppError(text())
{
}

QString ReadonlyModeException::text()
{
    return QStringLiteral("Nur-Lese-Modus \u2013 Bearbeiten ist gesperrt (AGB-Zustimmung fehlt).");
}

}  // namespace sorvantik
