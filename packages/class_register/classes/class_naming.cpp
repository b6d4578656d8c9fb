/*
 * Builds the title of a class and the order of class lists. The overloads for the entity and the
 * UI model both feed classLess, so a list sorts alike whichever type it holds.
 */
#include "packages/class_register/classes/class_naming.h"

#include "packages/core/text/german_order.h"

namespace sorvantik {

namespace {

bool classLess(const QString& nameA, const QString& subjectA, const QString& idA, const QString& nameB,
               const QString& subjectB, const QString& idB)
{
    if (const int byName = germanCompare(nameA, nameB); byName != 0) {
        return byName < 0;
    }
    if (const int bySubject = germanCompare(subjectA, subjectB); bySubject != 0) {
        return bySubject < 0;
    }
    // The id decides last, so two different classes never compare as equal and the sort order is
    // fixed.
    return idA < idB;
}

}  // namespace

QString classTitle(const QString& name, const std::optional<QString>& subject)
{
    const QString shown = subject.value_or(QString()).trimmed();
    // "5a" with " Mathe " gives "5a Mathe"; a missing or blank subject gives "5a" without a
    // trailing space.
    return shown.isEmpty() ? name : name + u' ' + shown;
}

QString classTitle(const SchoolClassEntity& schoolClass)
{
    return classTitle(schoolClass.name, schoolClass.subject);
}

bool classListLess(const SchoolClassEntity& a, const SchoolClassEntity& b)
{
    // A missing subject counts as empty text here.
    return classLess(a.name, a.subject.value_or(QString()), a.id, b.name, b.subject.value_or(QString()), b.id);
}

bool classListLess(const SchoolClassUIModel& a, const SchoolClassUIModel& b)
{
    return classLess(a.name, a.subject, a.id(), b.name, b.subject, b.id());
}

}  // namespace sorvantik
