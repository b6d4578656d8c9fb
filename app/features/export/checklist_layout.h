#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

namespace sorvantik {

// The measures of a checklist page, in points.
struct ChecklistGeometry
{
    QSizeF page{595.28, 841.89};
    double margin = 32;
    // The page header's row (title and date) as measured, then the space below it.
    double titleHeight = 28;
    double titleGap = 20;
    double cellPadding = 4;
    // Room to tick by hand, also in a row of short texts.
    double minRowHeight = 20;
    double numberColumnWidth = 25;

    double contentWidth() const { return page.width() - 2 * margin; }
    double tableTop() const { return margin + titleHeight + titleGap; }
    double tableBottom() const { return page.height() - margin; }
};

// The height of a text wrapped to the width; bold for the header row.
using MeasureText = std::function<double(const QString& text, double width, bool bold)>;

struct ChecklistRowPlacement
{
    // -1 for the header row, else the body row's index.
    int row = -1;
    double top = 0;
    double height = 0;

    friend bool operator==(const ChecklistRowPlacement&, const ChecklistRowPlacement&) = default;
};

struct ChecklistLayout
{
    QList<double> columnWidths;
    // Per page its rows from the top, each page opening with the header row.
    QList<QList<ChecklistRowPlacement>> pages;
};

// "Nr." 25 points wide, "Name" three shares and every further column one share of the rest.
QList<double> checklistColumnWidths(qsizetype columns, const ChecklistGeometry& geometry);

// The table's rows placed on pages: each page starts with the header row, a row that does not
// fit goes to the next page, and a row's height is its tallest wrapped cell. A row taller than a
// whole page stands alone on its page. Pure.
ChecklistLayout layoutChecklist(const QStringList& header, const QList<QStringList>& rows,
                                const ChecklistGeometry& geometry, const MeasureText& measure);

}  // namespace sorvantik
