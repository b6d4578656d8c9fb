/*
 * Works out what a change of country would affect. The stored country is read first, and the probe
 * is asked only if the boundary moves.
 */
#include "packages/settings/region_service.h"

#include "packages/core/school_year/school_year_config.h"
#include "packages/settings/region_selection.h"

namespace sorvantik {

QCoro::Task<RegionChangeImpact> RegionService::checkRegionChange(QString newCountry)
{
    // Both pointers are held in the coroutine's own frame, so nothing after a suspension depends
    // on the service still existing.
    const std::shared_ptr<ISettingsRepository> repository = m_repository;
    const std::shared_ptr<IRegionDataProbe> probe = m_probe();
    auto reading = repository->getSettings();
    const QList<AppSettingEntity> rows = co_await std::move(reading);
    const RegionSelection current = RegionSelection::fromSettings(rows);
    if (!SchoolYearConfig::boundaryShifts(current.country, newCountry)) {
        co_return NoBoundaryShift{};
    }
    auto asking = probe->hasAnyClasses();
    const bool hasClasses = co_await std::move(asking);
    co_return BoundaryShift{hasClasses};
}

}  // namespace sorvantik
