#pragma once

#include "packages/class_register/students/student_entity.h"
#include "packages/core/text/name_format.h"

#include <QString>

#include <functional>

namespace sorvantik {

// A pupil as lists and seats show it: "Last, First", or the first name alone when there is no
// last name.
class StudentUIModel
{
public:
    explicit StudentUIModel(StudentEntity student);

    const StudentEntity& student() const { return m_student; }
    const QString& displayName() const { return m_displayName; }

    QString name(NameFormat nameFormat) const;
    // name() as a value for list and seat views; it keeps its own copy of the names.
    std::function<QString(NameFormat)> nameFormatter() const;

private:
    StudentEntity m_student;
    QString m_displayName;
};

}  // namespace sorvantik
