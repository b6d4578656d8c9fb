#pragma once

#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/class_register/classes/settings_snapshot.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// The teacher's country and region, from the synchronised settings. The country decides the
// school-year bounds, the wording and the number format.
struct RegionSelection
{
    QString country;
    QString region;
    // The stored country; none while the country is only the default.
    std::optional<QString> chosenCountry;

    // Country "DE" without a row; region the stored one (also an empty text), else the country's
    // default region, which fails with "Unbekanntes Land" for a country other than DE, AT, CH.
    static RegionSelection fromSnapshot(const SettingsSnapshot& snapshot);
    static RegionSelection fromSettings(const QList<AppSettingEntity>& rows);

    friend bool operator==(const RegionSelection&, const RegionSelection&) = default;
};

}  // namespace sorvantik
