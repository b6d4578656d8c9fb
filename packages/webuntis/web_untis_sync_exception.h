#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// No usable WebUntis credentials are stored.
class WebUntisSyncException : public AppError
{
public:
    WebUntisSyncException()
        : AppError(QStringLiteral("Keine WebUntis-Zugangsdaten gespeichert. Bitte in den Einstellungen konfigurieren."))
    {
    }
};

}  // namespace sorvantik
