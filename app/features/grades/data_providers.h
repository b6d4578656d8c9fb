#pragma once

#include "packages/class_register/grades/ports/i_assessment_repository.h"
#include "packages/class_register/grades/ports/i_daily_entry_repository.h"
#include "packages/class_register/grades/ports/i_grade_override_repository.h"
#include "packages/class_register/grades/ports/i_grade_repository.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// The grades feature's repositories, built in the session container over its database and data
// key, and torn down with it.
extern const Provider<std::shared_ptr<IGradeRepository>> gradeRepositoryProvider;
extern const Provider<std::shared_ptr<IAssessmentRepository>> assessmentRepositoryProvider;
extern const Provider<std::shared_ptr<IGradeOverrideRepository>> gradeOverrideRepositoryProvider;
extern const Provider<std::shared_ptr<IDailyEntryRepository>> dailyEntryRepositoryProvider;

}  // namespace sorvantik
