#pragma once

#include "packages/core/async/stream.h"
#include "packages/core/async/write_scope.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

namespace sorvantik {

// A class as the school-year side sees it: its id and its school-year label.
struct ClassRef
{
    QString id;
    QString schoolYear;

    friend bool operator==(const ClassRef&, const ClassRef&) = default;
};

// What the school-year side needs to know about classes; the composition root binds it.
class IClassInventory
{
public:
    virtual ~IClassInventory() = default;

    // The labels of the school years that have classes; a new set after every change of the classes.
    virtual Stream<QSet<QString>> watchYearsWithClasses() = 0;
    // Fails as the class read does when no class has the id.
    virtual QCoro::Task<QString> schoolYearOf(QString classId) = 0;
    // One per class, in the order the classes are listed.
    virtual QCoro::Task<QList<ClassRef>> classRefs() = 0;
    // The same, inside a running write.
    virtual QCoro::Task<QList<ClassRef>> classRefs(WriteScope& scope) = 0;
    virtual QCoro::Task<int> classCount() = 0;
};

}  // namespace sorvantik
