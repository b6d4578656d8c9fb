#pragma once

#include "packages/class_register/students/name_pair.h"

#include <QList>
#include <QString>

#include <utility>

namespace sorvantik {

// One parsed name as the add dialog would write it; a duplicate when the class has it already or
// it came earlier in the same paste.
struct PlannedStudent
{
    QString firstName;
    QString lastName;
    bool isDuplicate = false;

    friend bool operator==(const PlannedStudent&, const PlannedStudent&) = default;
};

// The planned students in input order.
class StudentAdditionPlan
{
public:
    explicit StudentAdditionPlan(QList<PlannedStudent> students = {})
        : m_students(std::move(students))
    {
    }

    const QList<PlannedStudent>& students() const { return m_students; }
    // The students that are no duplicates, in order.
    QList<PlannedStudent> toAdd() const;
    int newCount() const;
    int duplicateCount() const;
    // No planned student at all, duplicates included.
    bool isEmpty() const { return m_students.isEmpty(); }

private:
    QList<PlannedStudent> m_students;
};

// Marks every candidate the class already has, and every repeat within the candidates, as a
// duplicate. Names compare trimmed and lower-cased, nothing more: "Müller" and "Mueller" differ.
StudentAdditionPlan planStudentAdditions(const QList<NamePair>& existing, const QList<NamePair>& candidates);

}  // namespace sorvantik
