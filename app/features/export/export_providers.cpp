#include "app/features/export/export_providers.h"

#include "app/core/providers/platform_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/current_time_notifier.h"
#include "app/core/time/time_providers.h"
#include "app/features/grades/providers.h"
#include "app/features/students/providers.h"

namespace sorvantik {

const Provider<std::shared_ptr<ExportService>>
    exportServiceProvider(QStringLiteral("exportServiceProvider"), [](Ref& ref) {
        ExportService::Sources sources{ref.watch(studentQueriesProvider),
                                       ref.watch(gradeQueriesProvider),
                                       ref.watch(gradeOverrideQueriesProvider),
                                       ref.watch(assessmentQueriesProvider),
                                       ref.watch(dailyStudentStatusQueriesProvider),
                                       ref.watch(studentEventQueriesProvider),
                                       ref.watch(schoolYearBoundsQueriesProvider)};
        // The container outlives the services it holds.
        Container& container = ref.container();
        return std::make_shared<ExportService>(std::move(sources), ref.watch(fileDeliveryProvider),
                                               ref.watch(terminologyProvider),
                                               [&container] { return container.read(currentTimeProvider); });
    });

}  // namespace sorvantik
