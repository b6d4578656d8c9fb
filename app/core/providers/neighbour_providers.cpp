/*
 * Defines two retention services: the queries provider is left unbound, so reading it fails until
 * another part binds it, while the snooze is built over the watched device-local preferences
 * store.
 */
#include "app/core/providers/neighbour_providers.h"

#include "app/core/providers/core_providers.h"
#include "app/core/providers/unbound_service.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

const Provider<std::shared_ptr<IRetentionQueries>> retentionQueriesProvider =
    unboundProvider<std::shared_ptr<IRetentionQueries>>(QStringLiteral("retentionQueriesProvider"));

const Provider<std::shared_ptr<RetentionSnooze>>
    retentionSnoozeProvider(QStringLiteral("retentionSnoozeProvider"), [](Ref& ref) {
        return std::make_shared<RetentionSnooze>(ref.watch(localPrefsStoreProvider));
    });

}  // namespace sorvantik
