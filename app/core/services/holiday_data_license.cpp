#include "app/core/services/holiday_data_license.h"

#include "app/core/platform/license_registry.h"

namespace sorvantik {

void registerHolidayDataLicense()
{
    LicenseRegistry::add({
        QStringLiteral("OpenHolidays API (Ferien- und Feiertagsdaten)"),
        QStringLiteral("Die Ferien- und Feiertagsdaten stammen aus der OpenHolidays API und stehen unter der "
                       "Open Database License (ODbL) 1.0. Sorvantik ruft sie über den Sorvantik-Server ab; "
                       "die App selbst nimmt keinen Kontakt zum Ferien-Dienst auf."),
    });
}

}  // namespace sorvantik
