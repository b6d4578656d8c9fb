#include "app/core/providers/repository_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/field_decryptor_provider.h"
#include "app/core/providers/unbound_service.h"
#include "app/core/settings/settings_repository_impl.h"
#include "app/features/classes/data/checklist_repository_impl.h"
#include "app/features/classes/data/class_repository_impl.h"
#include "app/features/classes/data/room_element_repository_impl.h"
#include "app/features/students/data/daily_student_status_repository_impl.h"
#include "app/features/students/data/student_event_repository_impl.h"
#include "app/features/students/data/student_repository_impl.h"

namespace sorvantik {

namespace {

// The one class repository of the session; both class ports hand out this same object.
const Provider<std::shared_ptr<ClassRepositoryImpl>>
    classRepositoryImplProvider(QStringLiteral("classRepositoryImplProvider"), [](Ref& ref) {
        return std::make_shared<ClassRepositoryImpl>(ref.watch(tableAccessProvider),
                                                     ref.watch(dataEncryptionServiceProvider));
    });

}  // namespace

const Provider<std::shared_ptr<IClassRepository>> classRepositoryProvider(
    QStringLiteral("classRepositoryProvider"),
    [](Ref& ref) -> std::shared_ptr<IClassRepository> { return ref.watch(classRepositoryImplProvider); });
const Provider<std::shared_ptr<IWebUntisMappingRepository>> webUntisMappingRepositoryProvider(
    QStringLiteral("webUntisMappingRepositoryProvider"),
    [](Ref& ref) -> std::shared_ptr<IWebUntisMappingRepository> { return ref.watch(classRepositoryImplProvider); });
const Provider<std::shared_ptr<IChecklistRepository>> checklistRepositoryProvider(
    QStringLiteral("checklistRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<IChecklistRepository> {
        return std::make_shared<ChecklistRepositoryImpl>(ref.watch(tableAccessProvider),
                                                         ref.watch(dataEncryptionServiceProvider));
    });
const Provider<std::shared_ptr<IRoomElementRepository>> roomElementRepositoryProvider(
    QStringLiteral("roomElementRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<IRoomElementRepository> {
        return std::make_shared<RoomElementRepositoryImpl>(ref.watch(tableAccessProvider),
                                                           ref.watch(dataEncryptionServiceProvider));
    });
// Each pupil repository watches both the database and the data key, so a new session gets new
// repositories with empty caches.
const Provider<std::shared_ptr<IStudentRepository>> studentRepositoryProvider(
    QStringLiteral("studentRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<IStudentRepository> {
        return std::make_shared<StudentRepositoryImpl>(ref.watch(tableAccessProvider),
                                                       ref.watch(dataEncryptionServiceProvider));
    });
const Provider<std::shared_ptr<IStudentEventRepository>> studentEventRepositoryProvider(
    QStringLiteral("studentEventRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<IStudentEventRepository> {
        // The markers are clear text; the key is watched only to start over with a new session.
        ref.watch(dataEncryptionServiceProvider);
        return std::make_shared<StudentEventRepositoryImpl>(ref.watch(tableAccessProvider));
    });
const Provider<std::shared_ptr<IDailyStudentStatusRepository>> dailyStudentStatusRepositoryProvider(
    QStringLiteral("dailyStudentStatusRepositoryProvider"),
    [](Ref& ref) -> std::shared_ptr<IDailyStudentStatusRepository> {
        return std::make_shared<DailyStudentStatusRepositoryImpl>(ref.watch(tableAccessProvider),
                                                                  ref.watch(dataEncryptionServiceProvider),
                                                                  ref.watch(fieldDecryptorProvider));
    });

const Provider<std::shared_ptr<ISettingsRepository>> settingsRepositoryProvider(
    QStringLiteral("settingsRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<ISettingsRepository> {
        return std::make_shared<SettingsRepositoryImpl>(ref.watch(tableAccessProvider),
                                                        ref.watch(dataEncryptionServiceProvider));
    });

}  // namespace sorvantik
