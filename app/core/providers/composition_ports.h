#pragma once

#include "packages/injection/provider.h"
#include "packages/retention/i_retention_inventory.h"
#include "packages/retention/i_retention_purge.h"
#include "packages/school_year/i_class_inventory.h"
#include "packages/school_year/i_holiday_year_inventory.h"
#include "packages/school_year/i_semester_shift_preview.h"
#include "packages/settings/i_region_data_probe.h"
#include "packages/webuntis/ports/i_class_link_inventory.h"

#include <memory>

namespace sorvantik {

// Interfaces that one part of the app declares and another implements. They never build
// themselves: compositionOverrides binds them in each session container, and reading one anywhere
// else fails with the composition-port StateError.
extern const Provider<std::shared_ptr<IClassLinkInventory>> classLinkInventoryProvider;
extern const Provider<std::shared_ptr<IClassInventory>> classInventoryProvider;
extern const Provider<std::shared_ptr<IRegionDataProbe>> regionDataProbeProvider;
extern const Provider<std::shared_ptr<IHolidayYearInventory>> holidayYearInventoryProvider;
extern const Provider<std::shared_ptr<ISemesterShiftPreview>> semesterShiftPreviewProvider;
extern const Provider<std::shared_ptr<IRetentionPurge>> retentionPurgeProvider;
extern const Provider<std::shared_ptr<IRetentionInventory>> retentionInventoryProvider;

}  // namespace sorvantik
