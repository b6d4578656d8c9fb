#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// The database file has a schema version that this app cannot upgrade from.
class SchemaWallError : public StateError
{
public:
    SchemaWallError(int appVersion, qint64 storedVersion)
        : StateError(QStringLiteral("Kein Upgrade-Pfad: Diese App-Version beginnt bei Schema v%1. Vorhandene "
                                    "Datenbank von v%2 gefunden – lokale Daten zurücksetzen und neu synchronisieren.")
                         .arg(appVersion)
                         .arg(storedVersion))
        , m_storedVersion(storedVersion)
    {
    }

    qint64 storedVersion() const noexcept { return m_storedVersion; }

private:
    qint64 m_storedVersion;
};

}  // namespace sorvantik
