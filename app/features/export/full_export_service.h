#pragma once

#include "app/features/export/export_artifact.h"
#include "app/features/export/full_export_archive.h"
#include "app/features/export/full_export_data.h"
#include "packages/core/text/decimal_separator.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

class ClassExportReader;
class DataEncryptionService;

// Builds the full export: every class's whole-year workbook, "daten.json" and the README in one
// ZIP archive. Everything is read in one job on the database worker; the archive is built on a
// worker from one copy of the data and only its bytes come back. Builders log their failures and
// yield ExportBuildFailed; they never throw. Made by make_shared: a build holds the service.
class FullExportService : public std::enable_shared_from_this<FullExportService>
{
public:
    // The local time of now.
    using Clock = std::function<QDateTime()>;

    FullExportService(std::shared_ptr<ClassExportReader> reader, std::shared_ptr<DataEncryptionService> encryption,
                      Clock clock, DatedWorkbookEncoder encoder = {});

    // Everything, or (with years) only the classes, bounds and own holidays of those school years.
    QCoro::Task<ExportBuild> buildAll(DecimalSeparator separator, std::optional<QSet<QString>> years = std::nullopt);
    // All of the teacher's data as one read sees it, dated now.
    QCoro::Task<FullExportData> collectData();
    // The classes, bounds and own holidays of the years; settings, time grid and country stay.
    static FullExportData filterByYears(FullExportData data, const QSet<QString>& years);

private:
    std::shared_ptr<ClassExportReader> m_reader;
    std::shared_ptr<DataEncryptionService> m_encryption;
    Clock m_clock;
    DatedWorkbookEncoder m_encoder;
};

}  // namespace sorvantik
