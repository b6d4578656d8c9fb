/*
 * Builds the two export services for the provider container. Each provider makes its own
 * ClassExportReader over the same database access, encryption service and decryptor, so the
 * services share these but not the reader. Each service also gets a function that tells the time,
 * which asks the current-time provider at every call.
 */
#include "app/features/export/export_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/field_decryptor_provider.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/current_time_notifier.h"
#include "app/core/time/time_providers.h"
#include "app/features/export/class_export_reader.h"
#include "app/features/students/providers.h"

namespace sorvantik {

const Provider<std::shared_ptr<ExportService>>
    exportServiceProvider(QStringLiteral("exportServiceProvider"), [](Ref& ref) {
        ExportService::Sources sources{std::make_shared<ClassExportReader>(ref.watch(tableAccessProvider),
                                                                           ref.watch(dataEncryptionServiceProvider),
                                                                           ref.watch(fieldDecryptorProvider)),
                                       ref.watch(studentQueriesProvider), ref.watch(schoolYearBoundsQueriesProvider)};
        // The container outlives the services it holds.
        Container& container = ref.container();
        // The time is read when the service calls the function, not when the service is made, so a
        // long-lived service still gets the current time.
        return std::make_shared<ExportService>(std::move(sources), ref.watch(fileDeliveryProvider),
                                               ref.watch(terminologyProvider),
                                               [&container] { return container.read(currentTimeProvider); });
    });

// Needs fewer sources than the class export: no pupil or school-year queries, file delivery or
// terminology. The encryption service is passed twice, once inside the reader and once to the
// service itself.
const Provider<std::shared_ptr<FullExportService>>
    fullExportServiceProvider(QStringLiteral("fullExportServiceProvider"), [](Ref& ref) {
        auto reader = std::make_shared<ClassExportReader>(ref.watch(tableAccessProvider),
                                                          ref.watch(dataEncryptionServiceProvider),
                                                          ref.watch(fieldDecryptorProvider));
        Container& container = ref.container();
        return std::make_shared<FullExportService>(std::move(reader), ref.watch(dataEncryptionServiceProvider),
                                                   [&container] { return container.read(currentTimeProvider); });
    });

}  // namespace sorvantik
