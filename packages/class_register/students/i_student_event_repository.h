#pragma once

#include "packages/class_register/students/i_student_event_queries.h"

namespace sorvantik {

// Storage of markers: read-only here, the daily entries write them.
class IStudentEventRepository : public IStudentEventQueries
{
};

}  // namespace sorvantik
