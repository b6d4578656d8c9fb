/*
 * Defines the session-only providers through which the grades feature gets its repositories. Three
 * share one template, as their constructors take the same two dependencies, while the grade
 * repository has its own factory. The factories fetch their dependencies with ref.watch, which
 * ties a repository to the database access and encryption service it was built from.
 */
#include "app/features/grades/data_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/field_decryptor_provider.h"
#include "app/features/grades/data/assessment_repository_impl.h"
#include "app/features/grades/data/daily_entry_repository_impl.h"
#include "app/features/grades/data/grade_override_repository_impl.h"
#include "app/features/grades/data/grade_repository_impl.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

namespace {

// A session-only provider of a repository made over the session's database and data key.
template<typename Port, typename Impl>
Provider<std::shared_ptr<Port>> repositoryProvider(const QString& name)
{
    // The other providers are named inside the factory and so are read when it runs, not while
    // this provider is being constructed at program start. The declared return type converts the
    // implementation pointer to its port.
    return sessionOnly<std::shared_ptr<Port>>(name, [](Ref& ref) -> std::shared_ptr<Port> {
        return std::make_shared<Impl>(ref.watch(tableAccessProvider), ref.watch(dataEncryptionServiceProvider));
    });
}

}  // namespace

// Written out instead of using repositoryProvider, because GradeRepositoryImpl takes the field
// decryptor as a third argument.
const Provider<std::shared_ptr<IGradeRepository>> gradeRepositoryProvider =
    sessionOnly<std::shared_ptr<IGradeRepository>>(
        QStringLiteral("gradeRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<IGradeRepository> {
            return std::make_shared<GradeRepositoryImpl>(ref.watch(tableAccessProvider),
                                                         ref.watch(dataEncryptionServiceProvider),
                                                         ref.watch(fieldDecryptorProvider));
        });
// The port comes first and the implementation second; callers see the port alone.
const Provider<std::shared_ptr<IAssessmentRepository>> assessmentRepositoryProvider =
    repositoryProvider<IAssessmentRepository, AssessmentRepositoryImpl>(QStringLiteral("assessmentRepositoryProvider"));
const Provider<std::shared_ptr<IGradeOverrideRepository>> gradeOverrideRepositoryProvider =
    repositoryProvider<IGradeOverrideRepository, GradeOverrideRepositoryImpl>(
        QStringLiteral("gradeOverrideRepositoryProvider"));
const Provider<std::shared_ptr<IDailyEntryRepository>> dailyEntryRepositoryProvider =
    repositoryProvider<IDailyEntryRepository, DailyEntryRepositoryImpl>(QStringLiteral("dailyEntryRepositoryProvider"));

}  // namespace sorvantik
