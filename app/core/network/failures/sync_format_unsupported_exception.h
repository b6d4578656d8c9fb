#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// The server keeps the account's data in a format newer than this app understands.
class SyncFormatUnsupportedException : public AppError
{
public:
    SyncFormatUnsupportedException()
        : AppError(QStringLiteral("Diese App-Version ist zu alt für die Daten auf dem Server. Bitte aktualisiere "
                                  "die App."))
    {
    }
};

}  // namespace sorvantik
