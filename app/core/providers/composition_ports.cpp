/*
 * Defines the named slots through which one part of the app reaches an interface that another part
 * implements. A slot carries no builder, just its name; the objects come from the overrides listed
 * in compositionOverrides. A port added here therefore needs an entry there too, or reading it
 * throws even inside a session.
 */
#include "app/core/providers/composition_ports.h"

#include "packages/injection/provider_kinds.h"

namespace sorvantik {

const Provider<std::shared_ptr<IClassLinkInventory>> classLinkInventoryProvider =
    compositionPort<std::shared_ptr<IClassLinkInventory>>(QStringLiteral("classLinkInventoryProvider"));
const Provider<std::shared_ptr<IClassInventory>> classInventoryProvider =
    compositionPort<std::shared_ptr<IClassInventory>>(QStringLiteral("classInventoryProvider"));
// In a session this yields the same object as the class inventory port, seen through its other
// interface.
const Provider<std::shared_ptr<IRegionDataProbe>> regionDataProbeProvider =
    compositionPort<std::shared_ptr<IRegionDataProbe>>(QStringLiteral("regionDataProbeProvider"));
const Provider<std::shared_ptr<IHolidayYearInventory>> holidayYearInventoryProvider =
    compositionPort<std::shared_ptr<IHolidayYearInventory>>(QStringLiteral("holidayYearInventoryProvider"));
const Provider<std::shared_ptr<ISemesterShiftPreview>> semesterShiftPreviewProvider =
    compositionPort<std::shared_ptr<ISemesterShiftPreview>>(QStringLiteral("semesterShiftPreviewProvider"));
const Provider<std::shared_ptr<IRetentionPurge>> retentionPurgeProvider =
    compositionPort<std::shared_ptr<IRetentionPurge>>(QStringLiteral("retentionPurgeProvider"));
const Provider<std::shared_ptr<IRetentionInventory>> retentionInventoryProvider =
    compositionPort<std::shared_ptr<IRetentionInventory>>(QStringLiteral("retentionInventoryProvider"));

}  // namespace sorvantik
