/*
 * Connects the ports to the repositories and services behind them. Private providers build the
 * adapters, and each override makes a port watch its source, so a rebuilt repository passes
 * through the adapter to the port. Where two ports lead to one adapter provider, they share a
 * single adapter object.
 */
#include "app/core/providers/composition_root.h"

#include "app/core/providers/adapters/class_inventory_adapter.h"
#include "app/core/providers/adapters/class_link_inventory_adapter.h"
#include "app/core/providers/composition_ports.h"
#include "app/core/providers/adapters/holiday_year_inventory_adapter.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/providers/adapters/retention_purge_adapter.h"

namespace sorvantik {

namespace {

const Provider<std::shared_ptr<ClassLinkInventoryAdapter>>
    classLinkInventoryAdapterProvider(QStringLiteral("classLinkInventoryAdapterProvider"), [](Ref& ref) {
        return std::make_shared<ClassLinkInventoryAdapter>(ref.watch(webUntisMappingRepositoryProvider));
    });

// A provider of its own, because two ports forward to it; building the adapter inside each
// override would give each port a separate instance.
const Provider<std::shared_ptr<ClassInventoryAdapter>>
    classInventoryAdapterProvider(QStringLiteral("classInventoryAdapterProvider"), [](Ref& ref) {
        return std::make_shared<ClassInventoryAdapter>(ref.watch(classRepositoryProvider));
    });

const Provider<std::shared_ptr<RetentionPurgeAdapter>>
    retentionAdapterProvider(QStringLiteral("retentionAdapterProvider"), [](Ref& ref) {
        // A new instance of either repository rebuilds the adapter, and with it the value of both
        // retention ports.
        return std::make_shared<RetentionPurgeAdapter>(ref.watch(classRepositoryProvider),
                                                       ref.watch(untisLessonRepositoryProvider));
    });

// The port yields the value of `source`, rebuilt whenever that is.
template<typename Port, typename Source>
Override forward(const Provider<std::shared_ptr<Port>>& port, const Provider<Source>& source)
{
    // The lambda holds `source` by reference, so the provider must outlive the override: pass one
    // with static lifetime, not a temporary. The return converts to the port's pointer type and
    // shares ownership of the same object.
    return port.overrideWith([&source](Ref& ref) -> std::shared_ptr<Port> { return ref.watch(source); });
}

}  // namespace

std::vector<Override> compositionOverrides()
{
    return {
        forward(classLinkInventoryProvider, classLinkInventoryAdapterProvider),
        forward(classInventoryProvider, classInventoryAdapterProvider),
        forward(regionDataProbeProvider, classInventoryAdapterProvider),
        holidayYearInventoryProvider.overrideWith([](Ref& ref) -> std::shared_ptr<IHolidayYearInventory> {
            // Only one port needs this adapter, so it is built in place without a provider.
            return std::make_shared<HolidayYearInventoryAdapter>(ref.watch(holidayRepositoryProvider));
        }),
        forward(semesterShiftPreviewProvider, semesterShiftPreviewServiceProvider),
        forward(retentionPurgeProvider, retentionAdapterProvider),
        forward(retentionInventoryProvider, retentionAdapterProvider),
    };
}

}  // namespace sorvantik
