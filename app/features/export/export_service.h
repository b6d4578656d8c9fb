#pragma once

#include "app/core/platform/file_delivery.h"
#include "app/features/export/checklist_pdf.h"
#include "app/features/export/class_sheet.h"
#include "app/features/export/export_artifact.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

class ClassExportReader;
class ISchoolYearBoundsQueries;
class IStudentQueries;

// Builds a class's exports (the grade workbook, the checklist PDF) and hands every finished
// export to the file delivery. Builders log their failures and yield ExportBuildFailed; they
// never throw. Made by make_shared: a build holds the service until it ends.
class ExportService : public std::enable_shared_from_this<ExportService>
{
public:
    struct Sources
    {
        // The workbook's lists, read together.
        std::shared_ptr<ClassExportReader> classData;
        // The checklist's pupils.
        std::shared_ptr<IStudentQueries> students;
        std::shared_ptr<ISchoolYearBoundsQueries> schoolYears;
    };
    // The local time of now.
    using Clock = std::function<QDateTime()>;
    // The workbook's bytes from its sheet; none when the writer made nothing.
    using WorkbookEncoder = std::function<std::optional<QByteArray>(const ClassSheet&)>;

    ExportService(Sources sources, std::shared_ptr<FileDelivery> delivery, Terminology terminology, Clock clock,
                  ChecklistFonts fonts = {}, WorkbookEncoder encoder = {});

    // The class's grade workbook for a period (0 the year, 1 or 2 a half-year).
    QCoro::Task<ExportBuild> buildGradesSpreadsheet(SchoolClassEntity schoolClass, int period,
                                                    DecimalSeparator separator);
    // The workbook's sheet from data already read and filtered to the period. Pure; any thread.
    static ClassSheet buildClassExcel(const ExcelBuildConfig& config);
    // The class list with one empty column per title.
    QCoro::Task<ExportBuild> buildChecklistPdf(QStringList columns, SchoolClassEntity schoolClass);
    // Failed builds are `failed` without a panel.
    QCoro::Task<DeliveryResult> deliver(ExportBuild build, ShareAnchor anchor);
    // What a toast says after `deliver` saved the build: "Tabelle gespeichert: 5a Mathe.xlsx", with
    // the name the teacher gave the file (the build's own where the delivery does not know it).
    QString savedMessage(const QString& what, const ExportBuild& build) const;

private:
    QCoro::Task<ExcelBuildConfig> readWorkbookData(SchoolClassEntity schoolClass, int period,
                                                   DecimalSeparator separator);

    Sources m_sources;
    std::shared_ptr<FileDelivery> m_delivery;
    Terminology m_terminology;
    Clock m_clock;
    ChecklistFonts m_fonts;
    WorkbookEncoder m_encoder;
};

}  // namespace sorvantik
