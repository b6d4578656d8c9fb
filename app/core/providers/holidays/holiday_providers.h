#pragma once

#include "app/core/providers/holidays/holiday_api.h"
#include "app/core/providers/holidays/holiday_remote_data_source.h"
#include "packages/core/async/async_value.h"
#include "packages/holidays/holidays.h"
#include "packages/holidays/holidays_capability.h"
#include "packages/holidays/i_holiday_reference_store.h"
#include "packages/holidays/i_holiday_sync.h"
#include "packages/injection/family.h"
#include "packages/injection/future_provider.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"

#include <memory>

// Also defined here: holidayRepositoryProvider (app/core/providers/repository_providers.h),
// holidayCommandsProvider and holidayCoverageWatcherProvider (neighbour_providers.h).

namespace sorvantik {

// The holiday endpoint over the account server client.
extern const Provider<std::shared_ptr<HolidayApi>> holidayApiProvider;
extern const Provider<std::shared_ptr<IHolidayReferenceStore>> holidayReferenceStoreProvider;
extern const Provider<std::shared_ptr<HolidayRemoteDataSource>> holidayRemoteDataSourceProvider;
extern const Provider<std::shared_ptr<IHolidaySync>> holidaySyncPortProvider;
// Commands (every holiday write) and queries together.
extern const Provider<HolidaysCapability> holidaysCapabilityProvider;
extern const Provider<std::shared_ptr<IHolidayQueries>> holidayQueriesProvider;
// The merged holidays of a school year, hidden ones left out.
extern const Family<StreamProvider<QList<HolidayEntity>>, QString> holidaysForYearProvider;
// The same with the year's bounds of the current configuration.
extern const Family<Provider<AsyncValue<Holidays>>, QString> holidaysOfYearProvider;
// Whether no downloaded holiday of the year is cached for the selected region.
extern const Family<FutureProvider<bool>, QString> holidaysMissingForYearProvider;

}  // namespace sorvantik
