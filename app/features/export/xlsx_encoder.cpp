#include "app/features/export/xlsx_encoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <ctime>
#include <memory>

namespace sorvantik {

namespace {

struct WorkbookCloser
{
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

}  // namespace

std::optional<QByteArray> encodeXlsx(const ClassSheet& sheet, std::optional<Instant> created)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return std::nullopt;
    }
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("export.xlsx")));
    QByteArray tmpdir = QFile::encodeName(folder.path());
    lxw_workbook_options options{};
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
    if (worksheet == nullptr) {
        return std::nullopt;
    }
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const QList<SheetCell>& row = sheet.rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            const auto at = lxw_row_t(r);
            const auto column = lxw_col_t(c);
            lxw_error written = LXW_NO_ERROR;
            if (const auto* text = std::get_if<QString>(&row[c])) {
                if (text->isEmpty()) {
                    // An empty text is an empty cell.
                    continue;
                }
                written = worksheet_write_string(worksheet, at, column, text->toUtf8().constData(), nullptr);
            } else {
                written = worksheet_write_number(worksheet, at, column, std::get<Decimal>(row[c]).toDouble(), nullptr);
            }
            if (written != LXW_NO_ERROR) {
                return std::nullopt;
            }
        }
    }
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
