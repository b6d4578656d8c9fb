/*
 * Each name comparison decides only when it is not 0; the strict id comparison at the end yields
 * false for a pupil against itself, as sorting requires.
 */
#include "packages/class_register/students/student_order.h"

#include "packages/core/text/german_order.h"

namespace sorvantik {

bool studentListLess(const StudentEntity& a, const StudentEntity& b)
{
    if (const int byLast = germanCompare(a.lastName, b.lastName); byLast != 0) {
        return byLast < 0;
    }
    if (const int byFirst = germanCompare(a.firstName, b.firstName); byFirst != 0) {
        return byFirst < 0;
    }
    return a.id < b.id;
}

}  // namespace sorvantik
