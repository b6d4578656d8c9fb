#pragma once

#include "packages/injection/provider.h"
#include "packages/school_year/i_school_year_repository.h"

#include <memory>

namespace sorvantik {

// The session's stored school-year bounds (SchoolYearRepositoryImpl over its database and key).
extern const Provider<std::shared_ptr<ISchoolYearRepository>> schoolYearRepositoryProvider;

}  // namespace sorvantik
