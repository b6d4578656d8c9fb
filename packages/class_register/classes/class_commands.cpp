/*
 * Wraps each class write in an action for run(), inherited from Commands, so that callers get a
 * WriteOutcome instead of the service's bare task. Each method takes the same path: the arguments
 * move into a lambda next to a copy of the service pointer, and the lambda calls the ClassService
 * method of the same name. The rules for a write are checked in the service; this layer adds none.
 */
#include "packages/class_register/classes/class_commands.h"

#include <utility>

namespace sorvantik {

// Each action holds the service and its arguments itself: a run may outlive this object.

ClassCommands::ClassCommands(std::shared_ptr<ClassService> service)
    : m_service(std::move(service))
{
}

QCoro::Task<WriteOutcome<>> ClassCommands::addClass(ClassDraft draft)
{
    // The lambda is not mutable, so its captures are const and the service's by-value parameter
    // receives a copy; the captured draft stays intact.
    return run([service = m_service, draft = std::move(draft)] { return service->addClass(draft); });
}

QCoro::Task<WriteOutcome<>> ClassCommands::updateClass(SchoolClassEntity schoolClass, ClassUpdate update,
                                                       bool confirmedGradingSystemChange)
{
    // The confirmation flag is handed on as given; whether it is needed is decided in the service.
    return run([service = m_service, schoolClass = std::move(schoolClass), update = std::move(update),
                confirmedGradingSystemChange] {
        return service->updateClass(schoolClass, update, confirmedGradingSystemChange);
    });
}

QCoro::Task<WriteOutcome<>> ClassCommands::setRoomSize(QString classId, QString roomSize)
{
    return run([service = m_service, classId = std::move(classId), roomSize = std::move(roomSize)] {
        return service->setRoomSize(classId, roomSize);
    });
}

QCoro::Task<WriteOutcome<>> ClassCommands::importClassesWithMappings(QString schoolYear, ClassImportMap choices)
{
    return run([service = m_service, schoolYear = std::move(schoolYear), choices = std::move(choices)] {
        return service->importClassesWithMappings(schoolYear, choices);
    });
}

QCoro::Task<WriteOutcome<>> ClassCommands::linkExternalClass(QString classId, ExternalClassRef ref)
{
    // ref is just two ints, so it is copied rather than moved.
    return run(
        [service = m_service, classId = std::move(classId), ref] { return service->linkExternalClass(classId, ref); });
}

QCoro::Task<WriteOutcome<>> ClassCommands::mergeClasses(SchoolClassEntity source, SchoolClassEntity target)
{
    return run([service = m_service, source = std::move(source), target = std::move(target)] {
        return service->mergeClasses(source, target);
    });
}

QCoro::Task<WriteOutcome<PromotionReceipt>> ClassCommands::promoteClasses(PromotionPlan plan)
{
    // The one command whose outcome carries a value, the receipt of what was written.
    return run([service = m_service, plan = std::move(plan)] { return service->promoteClasses(plan); });
}

QCoro::Task<WriteOutcome<>> ClassCommands::deleteClassWithAllData(SchoolClassEntity schoolClass)
{
    return run([service = m_service, schoolClass = std::move(schoolClass)] {
        return service->deleteClassWithAllData(schoolClass);
    });
}

}  // namespace sorvantik
