// The pupil-side repositories of the session, declared in app/core/providers/repository_providers.h.
#include "app/core/providers/repository_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/field_decryptor_provider.h"
#include "app/features/students/data/daily_student_status_repository_impl.h"
#include "app/features/students/data/student_event_repository_impl.h"
#include "app/features/students/data/student_repository_impl.h"

namespace sorvantik {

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

}  // namespace sorvantik
