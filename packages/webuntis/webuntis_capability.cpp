/*
 * Wires the package's commands and queries to the repositories handed in. All three services share
 * one lesson repository, so they work on the same stored lessons.
 */
#include "packages/webuntis/webuntis_capability.h"

#include "packages/webuntis/analyze_importable_classes_use_case.h"
#include "packages/webuntis/untis_lesson_service.h"

namespace sorvantik {

WebuntisCapability buildWebuntisCapability(std::shared_ptr<IClassLinkInventory> classLinks,
                                           std::shared_ptr<IUntisSyncStateRepository> syncState,
                                           std::shared_ptr<IUntisLessonRepository> lessons)
{
    WebuntisCapability capability;
    capability.importCommands = std::make_shared<UntisImportCommands>(lessons, std::move(syncState));
    capability.importableClasses = std::make_shared<AnalyzeImportableClassesUseCase>(lessons, std::move(classLinks));
    // The last use of lessons, hence the move; moving it earlier would hand a null pointer to the
    // services built after it.
    capability.lessonQueries = std::make_shared<UntisLessonService>(std::move(lessons));
    return capability;
}

}  // namespace sorvantik
