/*
 * Times two exports, a class workbook and a checklist PDF, each beside a plain version written
 * directly with libxlsxwriter or QPdfWriter. Each benchmark prepares its input first, then calls
 * resetPeak, runs the timed loop and stores peakKiB as a counter, so input preparation stays out
 * of the time. That order matters: a reset placed earlier would count the setup's memory too. The
 * main function picks the platform plugin, creates the application and hands over to
 * runSideBySide.
 */
#include "app/features/export/checklist_pdf.h"
#include "app/features/export/export_service.h"
#include "app/features/export/xlsx_encoder.h"
#include "app/features/export/tests/class_sheet_fixture.h"
#include "bench/support/peak_memory.h"
#include "bench/support/side_by_side.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <string>

namespace sorvantik {
namespace {

using bench::peakKiB;
using bench::resetPeak;

void BM_Workbook_ours(benchmark::State& state)
{
    // Only the config is prepared up front; deriving the sheet from it and encoding that sheet
    // both happen inside the timed loop.
    const ExcelBuildConfig config = test::busyClass();
    resetPeak();
    for (auto _ : state) {
        benchmark::DoNotOptimize(encodeXlsx(ExportService::buildClassExcel(config)));
    }
    state.counters["peak_kib"] = peakKiB();
}

// The same file written straight through libxlsxwriter from prebuilt cells and column widths:
// text as text, numbers as numbers, an empty text as no cell, the title and header rows bold.
void BM_Workbook_raw(benchmark::State& state)
{
    const ClassSheet sheet = ExportService::buildClassExcel(test::busyClass());
    // One width per header cell, starting at 6. The loop below indexes it by cell position, so no
    // row from the header down may be longer than the header row.
    QList<double> widths(sheet.rows[ClassSheet::headerRow].size(), 6);
    // Starting at the header keeps a long title above it from widening the first column.
    for (qsizetype r = ClassSheet::headerRow; r < sheet.rows.size(); ++r) {
        for (qsizetype c = 0; c < sheet.rows[r].size(); ++c) {
            const auto* text = std::get_if<QString>(&sheet.rows[r][c]);
            const qsizetype length =
                text != nullptr ? text->size() : std::get<Decimal>(sheet.rows[r][c]).toString().size();
            // The current width is the lower bound, so a column can only grow: a text of 10
            // characters gives 12, a later one of 3 leaves it at 12, and one of 70 stops at 60.
            widths[c] = std::clamp(double(length) + 2, widths[c], 60.0);
        }
    }
    resetPeak();
    for (auto _ : state) {
        QTemporaryDir folder;
        const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("raw.xlsx")));
        lxw_workbook* workbook = workbook_new(path.constData());
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.toUtf8().constData());
        lxw_format* bold = workbook_add_format(workbook);
        format_set_bold(bold);
        for (qsizetype c = 0; c < widths.size(); ++c) {
            // First and last column are the same index, because each column has its own width.
            worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
        }
        for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
            lxw_format* format = r <= ClassSheet::headerRow ? bold : nullptr;
            for (qsizetype c = 0; c < sheet.rows[r].size(); ++c) {
                const SheetCell& cell = sheet.rows[r][c];
                if (const auto* text = std::get_if<QString>(&cell)) {
                    if (!text->isEmpty()) {
                        worksheet_write_string(worksheet, lxw_row_t(r), lxw_col_t(c), text->toUtf8().constData(),
                                               format);
                    }
                } else {
                    worksheet_write_number(worksheet, lxw_row_t(r), lxw_col_t(c), std::get<Decimal>(cell).toDouble(),
                                           format);
                }
            }
        }
        // Closing writes the file and frees the workbook with its worksheet and format, so none of
        // those pointers may be used afterwards, and the file can be read only from here on.
        workbook_close(workbook);
        QFile file(QFile::decodeName(path));
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.counters["peak_kib"] = peakKiB();
}

ChecklistDocument checklist()
{
    // The 8 columns and 35 names match the 35x8 in the benchmark names.
    ChecklistDocument document{QStringLiteral("5a"), QStringLiteral("30.09.2026"), {}, {}};
    for (int c = 0; c < 8; ++c) {
        document.columns.append(QStringLiteral("Spalte %1").arg(c + 1));
    }
    for (int p = 0; p < 35; ++p) {
        document.names.append(QStringLiteral("Nachname%1, Vorname%1").arg(p));
    }
    return document;
}

void BM_Checklist_ours(benchmark::State& state)
{
    const ChecklistDocument document = checklist();
    resetPeak();
    for (auto _ : state) {
        benchmark::DoNotOptimize(paintChecklistPdf(document, ChecklistFonts{}));
    }
    state.counters["peak_kib"] = peakKiB();
}

// The header and every cell's text drawn by QPdfWriter at fixed places, without layout or lines.
void BM_Checklist_raw(benchmark::State& state)
{
    const ChecklistDocument document = checklist();
    resetPeak();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // The inner block ends the painter first and the writer second, in reverse order of
            // declaration, which completes the PDF before the buffer's data is read below.
            QPdfWriter writer(&buffer);
            // At 72 dpi one unit is one point, so the fixed positions fit A4 (about 595 x 842):
            // the last name is at y = 100 + 20 * 34 = 780, the last column at x = 250 + 40 * 7 =
            // 530.
            writer.setResolution(72);
            writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            QPainter painter(&writer);
            painter.drawText(QPointF(32, 50), QStringLiteral("Klassenliste: ") + document.className);
            for (qsizetype p = 0; p < document.names.size(); ++p) {
                const double y = 100 + 20 * double(p);
                painter.drawText(QPointF(36, y), QString::number(p + 1));
                painter.drawText(QPointF(60, y), document.names[p]);
                for (qsizetype c = 0; c < document.columns.size(); ++c) {
                    painter.drawText(QPointF(250 + 40 * double(c), y), QString());
                }
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["peak_kib"] = peakKiB();
}

BENCHMARK(BM_Workbook_raw)->Name("Workbook30x60/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Workbook_ours)->Name("Workbook30x60/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Checklist_raw)->Name("Checklist35x8/raw")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Checklist_ours)->Name("Checklist35x8/ours")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorvantik

// Fonts need a GUI application; offscreen needs no display.
int main(int argc, char** argv)
{
    // Must be set before the application object is constructed, since the platform plugin is
    // chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return sorvantik::bench::runSideBySide(argc, argv);
}
