#pragma once

#include "packages/core/app_error.h"

namespace sorvantik {

// The clock row is created with the schema and guarded against deletion; its absence is a broken file.
[[noreturn]] inline void throwClockRowMissing()
{
    throw StateError(QStringLiteral("Die Zeile der Uhr (sync_hlc) fehlt."));
}

}  // namespace sorvantik
