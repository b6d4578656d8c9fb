#pragma once

#include "packages/class_register/classes/school_class_entity.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace sorvantik {

// The grading systems a new class starts with, from the account's settings.
struct ClassCreationDefaults
{
    QString country;
    QString examSystem;
    QString participationSystem;

    friend bool operator==(const ClassCreationDefaults&, const ClassCreationDefaults&) = default;
};

// The read side of classes.
class IClassQueries
{
public:
    virtual ~IClassQueries() = default;

    // All classes of every year, in no fixed order; a new list after every change.
    virtual Stream<QList<SchoolClassEntity>> watchClasses() = 0;
    // An error on the stream while no class has the id.
    virtual Stream<SchoolClassEntity> watchClass(QString classId) = 0;
    virtual QCoro::Task<QList<SchoolClassEntity>> getClasses() = 0;
    virtual QCoro::Task<ClassCreationDefaults> getClassCreationDefaults() = 0;
};

}  // namespace sorvantik
