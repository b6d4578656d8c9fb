/*
 * Bundles the WebUntis services for the rest of the app and declares the function that builds
 * them. The queries are exposed through interfaces, the removal command as its concrete class.
 */
#pragma once

#include "packages/webuntis/ports/i_class_link_inventory.h"
#include "packages/webuntis/ports/i_importable_classes_query.h"
#include "packages/webuntis/ports/i_untis_lesson_queries.h"
#include "packages/webuntis/ports/i_untis_lesson_repository.h"
#include "packages/webuntis/ports/i_untis_sync_state_repository.h"
#include "packages/webuntis/untis_import_commands.h"

#include <memory>

namespace sorvantik {

// What the WebUntis package offers the rest of the app.
struct WebuntisCapability
{
    // The members are shared pointers, so copies of the struct refer to the same services. They
    // are null in a default-constructed struct; buildWebuntisCapability fills all three.
    std::shared_ptr<UntisImportCommands> importCommands;
    std::shared_ptr<IImportableClassesQuery> importableClasses;
    std::shared_ptr<IUntisLessonQueries> lessonQueries;
};

WebuntisCapability buildWebuntisCapability(std::shared_ptr<IClassLinkInventory> classLinks,
                                           std::shared_ptr<IUntisSyncStateRepository> syncState,
                                           std::shared_ptr<IUntisLessonRepository> lessons);

}  // namespace sorvantik
