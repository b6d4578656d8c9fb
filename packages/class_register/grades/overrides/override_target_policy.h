#pragma once

#include "packages/core/grading/grade_scope.h"

namespace sorvantik {

// Which scope an override entered under a semester filter belongs to.
class OverrideTargetPolicy
{
public:
    OverrideTargetPolicy() = delete;

    // 0 (the whole year) gives year, 1 and 2 their semester; any other number throws the
    // FormatException of Semester.
    static GradeScope resolve(int semesterFilter);
};

}  // namespace sorvantik
