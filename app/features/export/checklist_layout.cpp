/*
 * Computes the page and position of each table row without painting anything. Column widths come
 * first, row heights follow from texts wrapped to those widths, and rows are then stacked until
 * the page is full. The caller supplies the measuring function, so its fonts decide the heights.
 */
#include "app/features/export/checklist_layout.h"

#include <algorithm>

namespace sorvantik {

namespace {

double rowHeight(const QStringList& cells, const QList<double>& widths, const ChecklistGeometry& geometry,
                 const MeasureText& measure, bool bold)
{
    double height = geometry.minRowHeight;
    for (qsizetype i = 0; i < cells.size() && i < widths.size(); ++i) {
        if (cells[i].isEmpty()) {
            continue;
        }
        // At least one point wide, even if the padding uses up the column. A text 24 points high
        // with padding 4 needs a row of 32.
        const double inner = std::max(1.0, widths[i] - 2 * geometry.cellPadding);
        height = std::max(height, measure(cells[i], inner, bold) + 2 * geometry.cellPadding);
    }
    return height;
}

}  // namespace

QList<double> checklistColumnWidths(qsizetype columns, const ChecklistGeometry& geometry)
{
    QList<double> widths{geometry.numberColumnWidth};
    if (columns < 2) {
        return widths;
    }
    // Four columns make 3 + 2 = 5 shares: of 531.28 points, 506.28 remain after the number column,
    // so a share is 101.256 and the name gets 303.768.
    const qsizetype shares = 3 + (columns - 2);
    const double share = (geometry.contentWidth() - geometry.numberColumnWidth) / double(shares);
    widths.append(3 * share);
    for (qsizetype i = 2; i < columns; ++i) {
        widths.append(share);
    }
    return widths;
}

ChecklistLayout layoutChecklist(const QStringList& header, const QList<QStringList>& rows,
                                const ChecklistGeometry& geometry, const MeasureText& measure)
{
    ChecklistLayout layout;
    layout.columnWidths = checklistColumnWidths(header.size(), geometry);
    const double headerHeight = rowHeight(header, layout.columnWidths, geometry, measure, true);

    QList<ChecklistRowPlacement> page;
    double y = 0;
    const auto openPage = [&] {
        page = {ChecklistRowPlacement{-1, geometry.tableTop(), headerHeight}};
        y = geometry.tableTop() + headerHeight;
    };
    openPage();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const double height = rowHeight(rows[i], layout.columnWidths, geometry, measure, false);
        // A page with only its header row takes the row whatever its height.
        if (y + height > geometry.tableBottom() && page.size() > 1) {
            // The full page must be stored before openPage() overwrites it.
            layout.pages.append(page);
            openPage();
        }
        page.append(ChecklistRowPlacement{int(i), y, height});
        y += height;
    }
    // Also reached without any rows, so there is at least one page.
    layout.pages.append(page);
    return layout;
}

}  // namespace sorvantik
