#pragma once

#include "packages/injection/provider.h"

#include <QString>

namespace sorvantik {

// The viewed school year: the stored choice when there is one, else the school year that today
// falls in (also while the stored choice is still loading, or failed before it ever arrived).
extern const Provider<QString> activeYearProvider;

}  // namespace sorvantik
