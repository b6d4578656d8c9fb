/*
 * Keeps the fixed table of navigation areas and maps a MainTab to its position in it.
 */
#include "app/core/presentation/work_areas.h"

#include "app/core/theme/material_icon.h"

#include <array>

namespace sorvantik {

std::span<const WorkArea> workAreas()
{
    // Static, because the returned span only points into this array.
    static const std::array<WorkArea, 3> areas{{
        {QStringLiteral("TimetableScreen"), QStringLiteral("Stundenplan"), materialIcon<"table_chart">()},
        {QStringLiteral("ClassOverviewScreen"), QStringLiteral("Klassen"), materialIcon<"class">()},
        {QStringLiteral("SettingsScreen"), QStringLiteral("Einstellungen"), materialIcon<"settings">()},
    }};
    return areas;
}

int tabIndex(MainTab tab)
{
    // Anything but classes gives 0. Reordering the table means changing these numbers too.
    return tab == MainTab::classes ? 1 : 0;
}

}  // namespace sorvantik
