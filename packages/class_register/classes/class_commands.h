#pragma once

#include "packages/class_register/classes/class_service.h"
#include "packages/core/async/commands.h"

#include <memory>

namespace sorvantik {

// The class writes. All of them share the object's one entrancy key: while any runs (a long
// promotion, an import), every further class command answers WriteBusy without running.
class ClassCommands : public Commands
{
public:
    explicit ClassCommands(std::shared_ptr<ClassService> service);

    QCoro::Task<WriteOutcome<>> addClass(ClassDraft draft);
    QCoro::Task<WriteOutcome<>> updateClass(SchoolClassEntity schoolClass, ClassUpdate update,
                                            bool confirmedGradingSystemChange = false);
    QCoro::Task<WriteOutcome<>> setRoomSize(QString classId, QString roomSize);
    QCoro::Task<WriteOutcome<>> importClassesWithMappings(QString schoolYear, ClassImportMap choices);
    QCoro::Task<WriteOutcome<>> linkExternalClass(QString classId, ExternalClassRef ref);
    QCoro::Task<WriteOutcome<>> mergeClasses(SchoolClassEntity source, SchoolClassEntity target);
    QCoro::Task<WriteOutcome<PromotionReceipt>> promoteClasses(PromotionPlan plan);
    QCoro::Task<WriteOutcome<>> deleteClassWithAllData(SchoolClassEntity schoolClass);

private:
    std::shared_ptr<ClassService> m_service;
};

}  // namespace sorvantik
