/*
 * Builds the session's sync data processor from the watched table access and encryption service,
 * so a new database or key leads to a new processor, while the build id is fixed text.
 */
#include "app/core/providers/sync/sync_data_processor_provider.h"

#include "app/core/providers/core_providers.h"
#include "app/core/services/sync/build_db_sync_data_processor.h"
#include "packages/injection/provider_kinds.h"

#include <sorvantik/build_info.h>

namespace sorvantik {

const Provider<std::shared_ptr<SyncDataProcessor>> syncDataProcessorProvider =
    sessionOnly<std::shared_ptr<SyncDataProcessor>>(QStringLiteral("syncDataProcessorProvider"), [](Ref& ref) {
        return buildDbSyncDataProcessor(ref.watch(tableAccessProvider), ref.watch(dataEncryptionServiceProvider),
                                        QString::fromLatin1(buildinfo::kBuildId));
    });

}  // namespace sorvantik
