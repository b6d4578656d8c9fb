/*
 * Derives the size of a seat cell from font metrics and fits a grid of such cells into the space
 * at hand. measure runs first and collects the text sizes; minWidth and minHeightOf turn them into
 * lower bounds, and computeSeatGridLayout picks width, density and height from these. The width
 * has to be settled before the height, because it limits how tall a cell may get.
 */
#include "app/features/students/presentation/seating/grid/seat_cell_metrics.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvantik {

namespace {

constexpr double boardAllowance = seatGridBoardBand + seatGridGap;

double widthOf(const QFontMetricsF& metrics, const QString& text)
{
    return metrics.horizontalAdvance(text);
}

double heightOf(const QFontMetricsF& metrics)
{
    return metrics.height();
}

}  // namespace

SeatCellAnatomy SeatCellAnatomy::measure(const QFont& badgeFont, const QList<SeatMetricRecord>& metrics,
                                         const QFont& nameFont, double textScale)
{
    const QFontMetricsF badge(badgeFont);
    const QFontMetricsF name(nameFont);
    QFont bottomFont(badgeFont);
    // QFont accepts only pixel sizes above 0, hence the lower bound of 1. A text scale of 1.3
    // gives 10.4, rounded to 10.
    bottomFont.setPixelSize(std::max(1, int(std::lround(8 * textScale))));
    bottomFont.setWeight(QFont::Bold);
    const QFontMetricsF bottom(bottomFont);

    double widest = 0;
    for (const SeatMetricRecord& record : metrics) {
        double width = widthOf(badge, record.grade) + 8;
        if (record.symbol) {
            width += widthOf(badge, *record.symbol) + 9;
        }
        widest = std::max(widest, width);
    }
    SeatCellAnatomy anatomy;
    anatomy.topInset = heightOf(badge) + 2;
    anatomy.badgeRowWidth = widest + widthOf(badge, QStringLiteral("15+")) + 8;
    anatomy.nameLineHeight = heightOf(name);
    anatomy.nameMinWidth = widthOf(name, QStringLiteral("nnnnn"));
    anatomy.bottomInset = std::max(12.0, heightOf(bottom) + 2);
    return anatomy;
}

double SeatCellAnatomy::minWidth() const
{
    return std::max(badgeRowWidth, nameMinWidth) + 8;
}

double SeatCellAnatomy::minHeightOf(SeatCellDensity density) const
{
    const bool comfortable = density == SeatCellDensity::comfortable;
    const double padding = comfortable ? 4 : 2;
    const int lines = comfortable ? 2 : 1;
    // With a top inset of 16, name lines of 14 and a bottom inset of 12, comfortable needs 8 + 16
    // + 28 + 12 = 64 and dense 4 + 16 + 14 + 12 = 46.
    return 2 * padding + topInset + lines * nameLineHeight + bottomInset;
}

SeatGridLayout computeSeatGridLayout(const SeatCellAnatomy& anatomy, int columns, bool boardAboveOrBelow, int rows,
                                     bool boardLeftOrRight, double maxHeight, double maxWidth)
{
    SeatGridLayout layout;
    const double availableWidth = maxWidth - 2 * seatGridPadding - (boardLeftOrRight ? boardAllowance : 0);
    double cellWidth = columns == 0 ? 0 : (availableWidth - (columns - 1) * seatGridGap) / columns;
    // Compared before the width is raised to the minimum, so false means that the grid ends up
    // wider than maxWidth. For 400 with 5 columns and no board at the side, 376 less 16 for the
    // gaps leaves 72 per cell.
    layout.fitsWidth = cellWidth >= anatomy.minWidth();
    cellWidth = std::max(cellWidth, anatomy.minWidth());
    layout.cellWidth = cellWidth;

    const double availableHeight = maxHeight - 2 * seatGridPadding - (boardAboveOrBelow ? boardAllowance : 0);
    const double rowHeight =
        rows == 0 ? std::numeric_limits<double>::infinity() : (availableHeight - (rows - 1) * seatGridGap) / rows;
    layout.density = rowHeight >= anatomy.minHeightOf(SeatCellDensity::comfortable) ? SeatCellDensity::comfortable
                                                                                    : SeatCellDensity::dense;
    const double lower = anatomy.minHeightOf(layout.density);
    // A width of 50 caps the height at 65, a width of 72 at 92 instead of 93.6. The outer max
    // keeps the bounds in order for std::clamp when large text makes the minimum taller than that
    // cap.
    const double upper = std::max(lower, std::min(1.3 * cellWidth, 92.0));
    layout.cellHeight = std::clamp(rowHeight, lower, upper);
    return layout;
}

}  // namespace sorvantik
