#pragma once

#include "packages/class_register/classes/class_changes.h"
#include "packages/class_register/classes/class_import.h"
#include "packages/class_register/classes/class_promotion.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/core/async/stream.h"
#include "packages/core/async/write_scope.h"
#include "packages/school_year/i_class_inventory.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

namespace sorvantik {

// What deleting whole school years would take with it.
struct CascadeCounts
{
    int grades = 0;
    int students = 0;

    friend bool operator==(const CascadeCounts&, const CascadeCounts&) = default;
};

// Storage of classes. Asynchronous operations take their arguments by value: a coroutine may
// run on after the caller's temporaries are gone.
class IClassRepository
{
public:
    virtual ~IClassRepository() = default;

    // All classes of every year, in no fixed order; a new list after every change.
    virtual Stream<QList<SchoolClassEntity>> watchClasses() = 0;
    // An error on the stream while no class has the id.
    virtual Stream<SchoolClassEntity> watchClass(QString classId) = 0;
    virtual QCoro::Task<QList<SchoolClassEntity>> getClasses() = 0;
    virtual QCoro::Task<QList<SchoolClassEntity>> getClasses(WriteScope& scope) = 0;
    // Fails when no class has the id or its row cannot be read.
    virtual QCoro::Task<SchoolClassEntity> getClass(QString classId) = 0;
    virtual QCoro::Task<int> countClasses() = 0;
    // Id and school year of every class, from the plain columns: a class whose encrypted fields
    // cannot be read is listed too, so that counts and deletions by year agree with the table.
    virtual QCoro::Task<QList<ClassRef>> classRefs() = 0;
    virtual QCoro::Task<QList<ClassRef>> classRefs(WriteScope& scope) = 0;
    virtual QCoro::Task<CascadeCounts> countCascadeOfYears(QSet<QString> schoolYears) = 0;
    virtual QCoro::Task<CascadeCounts> countCascadeOfYears(WriteScope& scope, QSet<QString> schoolYears) = 0;

    virtual QCoro::Task<> addClass(ClassDraft draft) = 0;
    // Compares against the class as given, not a fresh read; writes nothing when nothing differs.
    virtual QCoro::Task<> updateClass(SchoolClassEntity schoolClass, ClassUpdate update) = 0;
    virtual QCoro::Task<> updateRoomSize(QString classId, QString roomSize) = 0;
    // The database's cascades remove everything that belongs to the class.
    virtual QCoro::Task<> deleteClassWithAllData(SchoolClassEntity schoolClass) = 0;
    // By id alone, inside a running write: also a class whose row cannot be read.
    virtual QCoro::Task<> deleteClassWithAllData(WriteScope& scope, QString classId) = 0;
    // Creates each class with its course as its main link, then adds every link with the primary
    // flag it carries (decided by ClassService, so a class never gets two main links).
    virtual QCoro::Task<> importClassesWithMappings(QString schoolYear, QString examSystemId,
                                                    QString participationSystemId,
                                                    QList<ClassImportEntry> classesToCreate,
                                                    QList<ClassImportLink> links) = 0;
    virtual QCoro::Task<PromotionReceipt> promoteClasses(PromotionPlan plan) = 0;
    virtual QCoro::Task<> mergeClasses(SchoolClassEntity source, SchoolClassEntity target) = 0;
};

}  // namespace sorvantik
