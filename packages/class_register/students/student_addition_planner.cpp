/*
 * Sorts pasted names into new pupils and duplicates without writing anything.
 * planStudentAdditions() compares normalised keys, and the resulting plan derives its counts and
 * the list to add from the flag on each entry.
 */
#include "packages/class_register/students/student_addition_planner.h"

#include <QSet>

#include <algorithm>

namespace sorvantik {

namespace {

QString duplicateKey(const NamePair& name)
{
    // The null character keeps the two parts apart: without it, "Ann Abel" and "Anna Bel" would
    // both become "annabel".
    return name.firstName.trimmed().toLower() + QChar(u'\0') + name.lastName.trimmed().toLower();
}

}  // namespace

QList<PlannedStudent> StudentAdditionPlan::toAdd() const
{
    QList<PlannedStudent> fresh;
    for (const PlannedStudent& student : m_students) {
        if (!student.isDuplicate) {
            fresh.append(student);
        }
    }
    return fresh;
}

int StudentAdditionPlan::newCount() const
{
    return static_cast<int>(m_students.size()) - duplicateCount();
}

int StudentAdditionPlan::duplicateCount() const
{
    return static_cast<int>(std::count_if(m_students.begin(), m_students.end(),
                                          [](const PlannedStudent& student) { return student.isDuplicate; }));
}

StudentAdditionPlan planStudentAdditions(const QList<NamePair>& existing, const QList<NamePair>& candidates)
{
    QSet<QString> existingKeys;
    for (const NamePair& name : existing) {
        existingKeys.insert(duplicateKey(name));
    }
    QSet<QString> seen;
    QList<PlannedStudent> planned;
    planned.reserve(candidates.size());
    for (const NamePair& candidate : candidates) {
        const QString key = duplicateKey(candidate);
        const bool duplicate = existingKeys.contains(key) || seen.contains(key);
        // Recorded after the test, so the first of several equal candidates stays new and only the
        // later ones are flagged.
        seen.insert(key);
        // Keeps the names as given, with their case and outer white space; only the key is
        // normalised.
        planned.append(PlannedStudent{candidate.firstName, candidate.lastName, duplicate});
    }
    return StudentAdditionPlan(std::move(planned));
}

}  // namespace sorvantik
