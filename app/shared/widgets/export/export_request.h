#pragma once

#include "packages/core/text/terminology.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <variant>

namespace sorvantik {

// What the export dialog offers, in this order.
enum class ExportFormat { excel, pdfChecklist };
inline constexpr ExportFormat exportFormats[] = {ExportFormat::excel, ExportFormat::pdfChecklist};

QString label(ExportFormat format);
QString sentence(ExportFormat format);
// The glyph of the format's chip.
QString icon(ExportFormat format);

// The part of the school year a grade workbook covers, in this order.
enum class ExportPeriod { semester1, semester2, schoolYear };
inline constexpr ExportPeriod exportPeriods[] = {ExportPeriod::semester1, ExportPeriod::semester2,
                                                 ExportPeriod::schoolYear};

// 1, 2, or 0 for the whole year.
int semester(ExportPeriod period);
// "1. Halbjahr", "2. Semester", "Schuljahr": the country's word for a half of the year.
QString chipText(ExportPeriod period, const Terminology& terminology);
// The period of a semester filter: 1, 2, anything else the whole year.
ExportPeriod exportPeriodForSemester(int semester);

// The answers of the export dialog.
struct ExcelExport
{
    ExportPeriod period = ExportPeriod::schoolYear;
    friend bool operator==(const ExcelExport&, const ExcelExport&) = default;
};

struct PdfChecklistExport
{
    // The headings in order; an empty heading is a column without one.
    QStringList columns;
    friend bool operator==(const PdfChecklistExport&, const PdfChecklistExport&) = default;
};

using ExportRequest = std::variant<ExcelExport, PdfChecklistExport>;

}  // namespace sorvantik

Q_DECLARE_METATYPE(sorvantik::ExportRequest)
