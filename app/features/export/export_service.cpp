/*
 * Turns one school class into a finished file, a grade workbook or a checklist PDF, and passes
 * that file on for delivery. Both builders read through `m_sources`, make the bytes, compose the
 * file name and return an `ExportBuild`; a fault on the way is logged and becomes
 * `ExportBuildFailed`. The workbook is encoded on a worker thread, while the PDF is painted where
 * the coroutine runs. A caller gives the build to `deliver` and afterwards asks `savedMessage`,
 * which reads the last saved name from the same delivery object.
 */
#include "app/features/export/export_service.h"

#include "app/features/export/class_export_reader.h"
#include "app/features/export/export_names.h"
#include "app/features/export/xlsx_encoder.h"
#include "packages/class_register/students/i_student_queries.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/core/app_error.h"
#include "packages/core/text/german_order.h"
#include "packages/observability/app_logger.h"
#include "packages/school_year/i_school_year_bounds_queries.h"

#include <QCoroFuture>
#include <QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <utility>

namespace sorvantik {

namespace {

const QString kWorkbookType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// Period 1 gives "HJ1" and 2 gives "HJ2"; 0 and every other number fall through to "Gesamt", so a
// period out of range is named like the whole year.
QString periodPart(int period)
{
    if (period == 1 || period == 2) {
        return QStringLiteral("HJ") + QString::number(period);
    }
    return QStringLiteral("Gesamt");
}

// Built and encoded on a worker from its own copy; an error comes back as a value.
std::pair<std::optional<QByteArray>, std::exception_ptr> encodeOnWorker(const ExcelBuildConfig& config,
                                                                        const ExportService::WorkbookEncoder& encoder)
{
    try {
        // Three outcomes are possible: bytes without an error, an error without bytes, or neither
        // when the encoder made nothing. The caller has to tell the last two apart.
        return {encoder(ExportService::buildClassExcel(config)), nullptr};
    } catch (...) {
        return {std::nullopt, std::current_exception()};
    }
}

}  // namespace

// An empty `encoder` is swapped for `encodeXlsx` here, so a build can call `m_encoder` without
// testing it; calling an empty std::function would throw.
ExportService::ExportService(Sources sources, std::shared_ptr<FileDelivery> delivery, Terminology terminology,
                             Clock clock, ChecklistFonts fonts, WorkbookEncoder encoder)
    : m_sources(std::move(sources))
    , m_delivery(std::move(delivery))
    , m_terminology(std::move(terminology))
    , m_clock(std::move(clock))
    , m_fonts(std::move(fonts))
    , m_encoder(encoder ? std::move(encoder)
                        : WorkbookEncoder([](const ClassSheet& sheet) { return encodeXlsx(sheet); }))
{
}

QCoro::Task<ExcelBuildConfig> ExportService::readWorkbookData(SchoolClassEntity schoolClass, int period,
                                                              DecimalSeparator separator)
{
    // The id is needed here and the year label two steps on, so `schoolClass` is moved away only
    // in the last statement.
    ClassExportData data = co_await m_sources.classData->read(schoolClass.id);
    const SchoolYearConfigSet years = co_await m_sources.schoolYears->readConfigSet();
    // Throws for a label that is not "NN/NN".
    const SchoolYearConfig year = years.of(schoolClass.schoolYear).config;
    co_return periodBuildConfig(std::move(schoolClass), std::move(data), period, year, separator, m_terminology);
}

QCoro::Task<ExportBuild> ExportService::buildGradesSpreadsheet(SchoolClassEntity schoolClass, int period,
                                                               DecimalSeparator separator)
{
    // Held in the coroutine frame, so the service and its members outlive each suspension even if
    // the caller drops its pointer. `readWorkbookData` takes no such hold and relies on this one.
    const std::shared_ptr<ExportService> self = shared_from_this();
    try {
        // Taken before the next line moves the class away; the file name and the subject below
        // still need it.
        const QString className = classTitle(schoolClass);
        auto reading = readWorkbookData(std::move(schoolClass), period, separator);
        const ExcelBuildConfig config = co_await reading;
        const WorkbookEncoder encoder = m_encoder;
        // A named future: GCC 12 destroys temporaries inside a co_await expression twice.
        auto work = QtConcurrent::run(&encodeOnWorker, config, encoder);
        auto [bytes, error] = co_await work;
        // Checked before the bytes: with an error the bytes are missing too, and the other order
        // would log the general message in place of the real cause.
        if (error) {
            std::rethrow_exception(error);
        }
        if (!bytes) {
            throw StateError(QStringLiteral("Die Tabellendatei konnte nicht erzeugt werden."));
        }
        // Period 1 gives "Noten_", the safe class title, "_HJ1_", the stamp and ".xlsx". The clock
        // is read after the encoding, so the stamp tells when the file was ready, not when it was
        // asked for.
        const QString fileName = QStringLiteral("Noten_") + exportSafeName(className) + u'_' + periodPart(period) + u'_'
                                 + exportFileStamp(m_clock()) + QStringLiteral(".xlsx");
        co_return ExportBuilt{ExportArtifact{std::move(*bytes), fileName, kWorkbookType,
                                             QStringLiteral("Notenübersicht für die Klasse ") + className}};
    } catch (...) {
        AppLogger::error(QStringLiteral("Tabellen-Export fehlgeschlagen"), LogArea::exportArea,
                         std::current_exception());
    }
    // Reached only through the catch, as the try block ends in a co_return.
    co_return ExportBuildFailed{};
}

QCoro::Task<ExportBuild> ExportService::buildChecklistPdf(QStringList columns, SchoolClassEntity schoolClass)
{
    const std::shared_ptr<ExportService> self = shared_from_this();
    try {
        const QList<StudentEntity> students = co_await m_sources.students->getStudentsForClass(schoolClass.id);
        QStringList names;
        for (const StudentEntity& student : students) {
            names.append(StudentUIModel(student).displayName());
        }
        // German order of "Last, First", as in the workbook.
        std::stable_sort(names.begin(), names.end(),
                         [](const QString& a, const QString& b) { return germanLess(a, b); });
        const QDateTime now = m_clock();
        ChecklistDocument document{classTitle(schoolClass), now.toString(QStringLiteral("dd.MM.yyyy")), columns, names};
        QByteArray bytes = paintChecklistPdf(document, m_fonts);
        const QString fileName = QStringLiteral("Checkliste_") + exportSafeName(classTitle(schoolClass)) + u'_'
                                 + exportFileStamp(m_clock()) + QStringLiteral(".pdf");
        co_return ExportBuilt{ExportArtifact{std::move(bytes), fileName, QStringLiteral("application/pdf"),
                                             QStringLiteral("Sorvantik Checkliste")}};
    } catch (...) {
        AppLogger::error(QStringLiteral("Checklisten-PDF fehlgeschlagen"), LogArea::exportArea,
                         std::current_exception());
    }
    co_return ExportBuildFailed{};
}

QString ExportService::savedMessage(const QString& what, const ExportBuild& build) const
{
    // The delivery holds one last name, not one per build, so this has to be asked before another
    // export is delivered. With no name there and a failed build, the text ends after the colon.
    QString name = m_delivery->lastSavedName();
    if (const auto* built = std::get_if<ExportBuilt>(&build); name.isEmpty() && built != nullptr) {
        name = built->artifact.fileName;
    }
    return what + QStringLiteral(" gespeichert: ") + name;
}

QCoro::Task<DeliveryResult> ExportService::deliver(ExportBuild build, ShareAnchor anchor)
{
    const std::shared_ptr<ExportService> self = shared_from_this();
    // Points into the coroutine's own `build`, so the artifact's bytes and names stay valid until
    // the awaited delivery has ended.
    const auto* built = std::get_if<ExportBuilt>(&build);
    if (built == nullptr) {
        co_return DeliveryResult::failed;
    }
    try {
        const ExportArtifact& artifact = built->artifact;
        // Awaited inside the try, so that a throwing delivery ends as `failed`; any other result
        // goes back unchanged.
        co_return co_await m_delivery->deliverBytes(anchor, artifact.bytes, artifact.fileName, artifact.mimeType,
                                                    artifact.subject);
    } catch (...) {
        AppLogger::error(QStringLiteral("Auslieferung fehlgeschlagen"), LogArea::exportArea, std::current_exception());
    }
    co_return DeliveryResult::failed;
}

}  // namespace sorvantik
