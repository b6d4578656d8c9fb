#pragma once

#include "packages/class_register/classes/i_settings_repository.h"
#include "packages/settings/i_region_data_probe.h"
#include "packages/settings/region_change_impact.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace sorvantik {

// Whether a change to another country moves the school-year boundary, and if so whether classes exist.
class IRegionQueries
{
public:
    virtual ~IRegionQueries() = default;
    virtual QCoro::Task<RegionChangeImpact> checkRegionChange(QString newCountry) = 0;
};

class RegionService final : public IRegionQueries
{
public:
    // The probe is asked for at each check: it is bound only inside a session.
    RegionService(std::shared_ptr<ISettingsRepository> repository,
                  std::function<std::shared_ptr<IRegionDataProbe>()> probe)
        : m_repository(std::move(repository))
        , m_probe(std::move(probe))
    {
    }

    QCoro::Task<RegionChangeImpact> checkRegionChange(QString newCountry) override;

private:
    std::shared_ptr<ISettingsRepository> m_repository;
    std::function<std::shared_ptr<IRegionDataProbe>()> m_probe;
};

}  // namespace sorvantik
