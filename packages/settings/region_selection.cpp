/*
 * Turns stored setting rows into a country and a region. The rows become a snapshot first, so both
 * entry points share one rule for the defaults.
 */
#include "packages/settings/region_selection.h"

#include "packages/core/domain_constants.h"

namespace sorvantik {

RegionSelection RegionSelection::fromSnapshot(const SettingsSnapshot& snapshot)
{
    const QString country = snapshot.read(SettingKeys::country);
    // The default region is looked up only when no region is stored, so an unknown country with a
    // stored region does not fail.
    return RegionSelection{country,
                           snapshot.has(SettingKeys::region) ? snapshot.read(SettingKeys::region)
                                                             : DomainConstants::defaultRegionFor(country),
                           snapshot.has(SettingKeys::country) ? std::optional<QString>(country) : std::nullopt};
}

RegionSelection RegionSelection::fromSettings(const QList<AppSettingEntity>& rows)
{
    return fromSnapshot(SettingsSnapshot::of(rows));
}

}  // namespace sorvantik
