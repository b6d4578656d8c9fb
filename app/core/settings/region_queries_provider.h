#pragma once

#include "packages/injection/provider.h"
#include "packages/settings/region_service.h"

#include <memory>

namespace sorvantik {

// Whether a change of country moves the school-year boundary (RegionService over the session's
// settings rows and the class probe, which is read at each check).
extern const Provider<std::shared_ptr<IRegionQueries>> regionQueriesProvider;

}  // namespace sorvantik
