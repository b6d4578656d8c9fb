#pragma once

#include "packages/class_register/students/student_entity.h"

namespace sorvantik {

// The order of pupils wherever a list of them is shown: last name, then first name, in German
// order (umlauts beside their base letter, case only where nothing else differs), then the id, so
// pupils of the same name keep their places.
bool studentListLess(const StudentEntity& a, const StudentEntity& b);

}  // namespace sorvantik
