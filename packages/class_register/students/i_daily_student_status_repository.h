#pragma once

#include "packages/class_register/students/i_daily_student_status_queries.h"

namespace sorvantik {

// Storage of daily statuses: read-only here, the daily entries write them.
class IDailyStudentStatusRepository : public IDailyStudentStatusQueries
{
};

}  // namespace sorvantik
