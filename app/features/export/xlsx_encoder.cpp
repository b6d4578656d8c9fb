/*
 * Lays a ClassSheet out as a one-sheet workbook through libxlsxwriter, which writes to a file, and
 * reads that file back as bytes. The workbook must be closed before the reading, since closing is
 * what writes the file. Each step that fails ends the whole encoding with no result, and the local
 * objects then clean up in reverse order: the workbook closes first, its folder goes last.
 */
#include "app/features/export/xlsx_encoder.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace sorvantik {

namespace {

// Covers the early returns: workbook_close also frees the workbook, so an abandoned one is not
// leaked.
struct WorkbookCloser
{
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// Column widths in characters: the longest text of a column below the title (which may run on into
// the empty cells beside it) and a little room, so a printout cuts no name and no header.
constexpr double kMinColumnWidth = 6;
// Caps the room too: a text of 80 characters gives 82 and ends at 60.
constexpr double kMaxColumnWidth = 60;
constexpr double kColumnRoom = 2;

// Rows may differ in length; the list grows to the longest one, and each new column starts at the
// minimum.
QList<double> columnWidths(const ClassSheet& sheet)
{
    QList<double> widths;
    for (qsizetype r = ClassSheet::headerRow; r < sheet.rows.size(); ++r) {
        const QList<SheetCell>& row = sheet.rows[r];
        if (widths.size() < row.size()) {
            widths.resize(row.size(), kMinColumnWidth);
        }
        for (qsizetype c = 0; c < row.size(); ++c) {
            const auto* text = std::get_if<QString>(&row[c]);
            const qsizetype length = text != nullptr ? text->size() : std::get<Decimal>(row[c]).toString().size();
            // The lower bound is the width reached so far, so a column only grows: a text of 10
            // characters gives 12, and one of 3 after it leaves 12. Widths stay between 6 and 60,
            // which keeps the bounds of the clamp in order.
            widths[c] = std::clamp(double(length) + kColumnRoom, widths[c], kMaxColumnWidth);
        }
    }
    return widths;
}

}  // namespace

std::optional<QByteArray> encodeXlsx(const ClassSheet& sheet, std::optional<Instant> created)
{
    // Declared before the workbook so that it is destroyed after it; a workbook closed on an early
    // return still finds its folder.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return std::nullopt;
    }
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("export.xlsx")));
    QByteArray tmpdir = QFile::encodeName(folder.path());
    lxw_workbook_options options{};
    // Puts the library's own temporary files into the same folder, so they are removed with it.
    options.tmpdir = tmpdir.data();
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new_opt(path.constData(), &options));
    if (!workbook) {
        return std::nullopt;
    }
    if (created) {
        lxw_doc_properties properties{};
        properties.created = std::time_t(created->epochSeconds());
        if (workbook_set_properties(workbook.get(), &properties) != LXW_NO_ERROR) {
            return std::nullopt;
        }
    }
    const QByteArray name = sheet.name.toUtf8();
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook.get(), name.constData());
    // The library refuses some names, such as one longer than 31 characters or one with a slash.
    if (worksheet == nullptr) {
        return std::nullopt;
    }
    // The title and the header row in bold.
    lxw_format* bold = workbook_add_format(workbook.get());
    if (bold == nullptr) {
        return std::nullopt;
    }
    format_set_bold(bold);
    const QList<double> widths = columnWidths(sheet);
    for (qsizetype c = 0; c < widths.size(); ++c) {
        if (worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr) != LXW_NO_ERROR) {
            return std::nullopt;
        }
    }
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const QList<SheetCell>& row = sheet.rows[r];
        lxw_format* format = r <= ClassSheet::headerRow ? bold : nullptr;
        for (qsizetype c = 0; c < row.size(); ++c) {
            const auto at = lxw_row_t(r);
            const auto column = lxw_col_t(c);
            lxw_error written = LXW_NO_ERROR;
            if (const auto* text = std::get_if<QString>(&row[c])) {
                if (text->isEmpty()) {
                    // An empty text is an empty cell.
                    continue;
                }
                written = worksheet_write_string(worksheet, at, column, text->toUtf8().constData(), format);
            } else {
                written = worksheet_write_number(worksheet, at, column, std::get<Decimal>(row[c]).toDouble(), format);
            }
            if (written != LXW_NO_ERROR) {
                return std::nullopt;
            }
        }
    }
    // The pointer is released first because workbook_close frees the workbook even when it reports
    // an error; the deleter must not close it a second time.
    if (workbook_close(workbook.release()) != LXW_NO_ERROR) {
        return std::nullopt;
    }
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace sorvantik
