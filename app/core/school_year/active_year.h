#pragma once

#include "app/core/providers/neighbour_providers.h"

#include <QString>

namespace sorvantik {

// activeYearProvider, the viewed school year, is defined here (active_year.cpp) and declared beside
// the providers it stands on (app/core/providers/neighbour_providers.h).

}  // namespace sorvantik
