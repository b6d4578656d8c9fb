#include "app/shared/widgets/export/export_request.h"

#include "app/core/theme/material_icon.h"

namespace sorvantik {

QString label(ExportFormat format)
{
    return format == ExportFormat::excel ? QStringLiteral("Tabelle") : QStringLiteral("PDF-Checkliste");
}

QString sentence(ExportFormat format)
{
    return format == ExportFormat::excel ? QStringLiteral("Noten, Mitarbeit, Fehlzeiten als XLSX-Datei")
                                         : QStringLiteral("Namensliste mit eigenen Spalten zum Drucken");
}

QString icon(ExportFormat format)
{
    return format == ExportFormat::excel ? iconText(materialIcon<"table_chart">())
                                         : iconText(materialIcon<"checklist">());
}

int semester(ExportPeriod period)
{
    switch (period) {
    case ExportPeriod::semester1:
        return 1;
    case ExportPeriod::semester2:
        return 2;
    case ExportPeriod::schoolYear:
        return 0;
    }
    return 0;
}

QString chipText(ExportPeriod period, const Terminology& terminology)
{
    switch (period) {
    case ExportPeriod::semester1:
        return QStringLiteral("1. ") + terminology.period;
    case ExportPeriod::semester2:
        return QStringLiteral("2. ") + terminology.period;
    case ExportPeriod::schoolYear:
        return QStringLiteral("Schuljahr");
    }
    return {};
}

ExportPeriod exportPeriodForSemester(int semester)
{
    if (semester == 1) {
        return ExportPeriod::semester1;
    }
    if (semester == 2) {
        return ExportPeriod::semester2;
    }
    return ExportPeriod::schoolYear;
}

}  // namespace sorvantik
