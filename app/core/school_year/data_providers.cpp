/*
 * Makes the school-year repository from the watched table access and encryption service, so a
 * change of either leads to a new repository, and hands it out under its interface.
 */
#include "app/core/school_year/data_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/school_year/school_year_repository_impl.h"

namespace sorvantik {

const Provider<std::shared_ptr<ISchoolYearRepository>> schoolYearRepositoryProvider(
    QStringLiteral("schoolYearRepositoryProvider"), [](Ref& ref) -> std::shared_ptr<ISchoolYearRepository> {
        return std::make_shared<SchoolYearRepositoryImpl>(ref.watch(tableAccessProvider),
                                                          ref.watch(dataEncryptionServiceProvider));
    });

}  // namespace sorvantik
