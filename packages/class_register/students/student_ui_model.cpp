/*
 * Formats the display name once at construction and the other forms on demand.
 */
#include "packages/class_register/students/student_ui_model.h"

#include <utility>

namespace sorvantik {

// The display name reads m_student, not the moved-from parameter, so m_student has to stay
// declared before m_displayName.
StudentUIModel::StudentUIModel(StudentEntity student)
    : m_student(std::move(student))
    , m_displayName(format(NameFormat::lastFirst, m_student.firstName, m_student.lastName))
{
}

QString StudentUIModel::name(NameFormat nameFormat) const
{
    return format(nameFormat, m_student.firstName, m_student.lastName);
}

std::function<QString(NameFormat)> StudentUIModel::nameFormatter() const
{
    return [firstName = m_student.firstName, lastName = m_student.lastName](NameFormat nameFormat) {
        return format(nameFormat, firstName, lastName);
    };
}

}  // namespace sorvantik
