/*
 * Builds the messages of the StateErrors that rootShared, sessionOnly and compositionPort builds
 * throw; as plain functions they are compiled once here instead of in each instantiation of those
 * templates.
 */
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

QString rootSharedMisuse(const QString& name)
{
    return name
           + QStringLiteral(" muss als Shared-Override in den Session-Container injiziert werden (rootShared) – "
                            "nicht dort neu gebaut.");
}

QString sessionOnlyMisuse(const QString& name)
{
    return name
           + QStringLiteral(" lebt NUR im Session-Container (sessionOnly) – ein Root-Read würde eine zweite, "
                            "besitzerlose Instanz bauen.");
}

QString compositionPortMisuse(const QString& name)
{
    return name
           + QStringLiteral(" wird von der Kompositionswurzel eingesetzt (compositionOverrides in app_providers → "
                            "Session-Container) – hier nicht baubar.");
}

}  // namespace sorvantik
