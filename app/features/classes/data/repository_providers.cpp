// The class-side repositories of the session, declared in app/core/providers/repository_providers.h.
#include "app/core/providers/repository_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/features/classes/data/checklist_repository_impl.h"
#include "app/features/classes/data/class_repository_impl.h"
#include "app/features/classes/data/room_element_repository_impl.h"

namespace sorvantik {

namespace {

// The one class repository of the session; both class ports hand out this same object.
const Provider<std::shared_ptr<ClassRepositoryImpl>>
    classRepositoryImplProvider(QStringLiteral("classRepositoryImplProvider"), [](Ref& ref) {
        // The concrete repository is built in this one place, and the two port providers below
        // reach it only by watching this provider.
        return std::make_shared<ClassRepositoryImpl>(ref.watch(tableAccessProvider),
                                                     ref.watch(dataEncryptionServiceProvider));
    });

}  // namespace

// A const object at namespace scope has internal linkage unless declared extern beforehand, so the
// include of repository_providers.h must stay for other files to link to these providers. The
// return converts the concrete pointer to the port and shares its ownership; no second repository
// is built.
const Provider<std::shared_ptr<IClassRepository>> classRepositoryProvider(
    QStringLiteral("classRepositoryProvider"),
    [](Ref& ref) -> std::shared_ptr<IClassRepository> { return ref.watch(classRepositoryImplProvider); });
// Watches the same concrete provider as the class port. Constructing a repository here instead
// would leave the two ports with separate objects.
const Provider<std::shared_ptr<IWebUntisMappingRepository>> webUntisMappingRepositoryProvider(
    QStringLiteral("webUntisMappingRepositoryProvider"),
    [](Ref& ref) -> std::shared_ptr<IWebUntisMappingRepository> { return ref.watch(classRepositoryImplProvider); });
const Provider<std::shared_ptr<IChecklistRepository>> checklistRepositoryProvider(
    QStringLiteral("checklistRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<IChecklistRepository> {
        // This repository serves a single port, so it is constructed directly, without a concrete
        // provider in between.
        return std::make_shared<ChecklistRepositoryImpl>(ref.watch(tableAccessProvider),
                                                         ref.watch(dataEncryptionServiceProvider));
    });
const Provider<std::shared_ptr<IRoomElementRepository>> roomElementRepositoryProvider(
    QStringLiteral("roomElementRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<IRoomElementRepository> {
        // The encryption service ends up in the repository's RoomElementMapper, which seals and
        // opens the positions.
        return std::make_shared<RoomElementRepositoryImpl>(ref.watch(tableAccessProvider),
                                                           ref.watch(dataEncryptionServiceProvider));
    });
}  // namespace sorvantik
