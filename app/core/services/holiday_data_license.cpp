/*
 * Registers one licence entry for the holiday data: a title and a German text that names the
 * source, its licence and the way the data reaches the app.
 */
#include "app/core/services/holiday_data_license.h"

#include "app/core/platform/license_registry.h"

namespace sorvantik {

void registerHolidayDataLicense()
{
    // Both macros must expand to string literals, because QStringLiteral builds its data at
    // compile time; a build that leaves one undefined does not compile.
    const QString service = QStringLiteral(SORVANTIK_HOLIDAY_SERVICE_URL);
    const QString licence = QStringLiteral(SORVANTIK_HOLIDAY_LICENSE_URL);
    // The service address goes into the text twice, as the source and as the host the app does not
    // contact itself.
    LicenseRegistry::add({
        QStringLiteral("OpenHolidays API (Ferien- und Feiertagsdaten)"),
        QStringLiteral("Ferien- und Feiertagstermine in dieser App stammen aus dem Datenbestand der OpenHolidays API (")
            + service + QStringLiteral(", Projekt OpenPotato).\n\n")
            + QStringLiteral("Dieser Datenbestand steht unter der Open Database License (ODbL) 1.0. Lizenztext: ")
            + licence + QStringLiteral("\n\n")
            + QStringLiteral("Die Daten werden über den Sorvantik-Server abgerufen; die App kontaktiert ") + service
            + QStringLiteral(" nicht selbst.\n\n")
            + QStringLiteral(
                "Aktuell hält sie der Betreiber des Servers: Er spielt einen neueren Stand des Datenbestands "
                "mit „sorvantik-server import-holidays <Ordner>“ ein. Im Ferienkalender (Einstellungen) "
                "lädt „Ferien aus dem Internet laden“ danach den neuen Stand eines Schuljahres."),
    });
}

}  // namespace sorvantik
