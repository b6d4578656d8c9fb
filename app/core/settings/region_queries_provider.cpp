/*
 * Builds the region service over the watched settings repository and a callback that asks the
 * container for the class probe.
 */
#include "app/core/settings/region_queries_provider.h"

#include "app/core/providers/composition_ports.h"
#include "app/core/providers/repository_providers.h"
#include "packages/injection/container.h"

namespace sorvantik {

const Provider<std::shared_ptr<IRegionQueries>>
    regionQueriesProvider(QStringLiteral("regionQueriesProvider"), [](Ref& ref) -> std::shared_ptr<IRegionQueries> {
        // The callback outlives this build, so it captures the container's address, which must
        // stay valid while the service is used.
        Container* container = &ref.container();
        return std::make_shared<RegionService>(ref.watch(settingsRepositoryProvider),
                                               [container] { return container->read(regionDataProbeProvider); });
    });

}  // namespace sorvantik
