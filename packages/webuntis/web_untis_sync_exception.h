#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// No usable WebUntis credentials are stored. A state fault, so that its sentence reaches the
// teacher as it stands.
class WebUntisSyncException : public StateError
{
public:
    WebUntisSyncException()
        : StateError(
            QStringLiteral("Keine WebUntis-Zugangsdaten gespeichert. Bitte in den Einstellungen konfigurieren."))
    {
    }
};

}  // namespace sorvantik
