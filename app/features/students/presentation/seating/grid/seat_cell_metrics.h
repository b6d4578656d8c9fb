#pragma once

#include "packages/class_register/seating/seating_options.h"

#include <QFont>
#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// The grade figure a seat shows and the scale's own symbol, when it has one.
struct SeatMetricRecord
{
    QString grade;
    std::optional<QString> symbol;

    friend bool operator==(const SeatMetricRecord&, const SeatMetricRecord&) = default;
};

// The text metrics every cell of the compact grid shares, measured once per build.
struct SeatCellAnatomy
{
    double topInset = 0;
    double badgeRowWidth = 0;
    double nameLineHeight = 0;
    double nameMinWidth = 0;
    double bottomInset = 0;

    // The badge font is the theme's small label style, the name font its medium label style,
    // both already scaled by the text scale.
    static SeatCellAnatomy measure(const QFont& badgeFont, const QList<SeatMetricRecord>& metrics,
                                   const QFont& nameFont, double textScale);

    double minWidth() const;
    double minHeightOf(SeatCellDensity density) const;
};

struct SeatGridLayout
{
    double cellWidth = 0;
    double cellHeight = 0;
    SeatCellDensity density = SeatCellDensity::comfortable;
    bool fitsWidth = true;

    friend bool operator==(const SeatGridLayout&, const SeatGridLayout&) = default;
};

// Cells share the width (at least the anatomy's minimum) and the height (between the density's
// minimum and 1.3 × the width, at most 92). A board beside or above the rows takes 26 of its axis.
// An unbounded height is infinity.
SeatGridLayout computeSeatGridLayout(const SeatCellAnatomy& anatomy, int columns, bool boardAboveOrBelow, int rows,
                                     bool boardLeftOrRight, double maxHeight, double maxWidth);

// The scroll padding on each side, the gap between cells and rows, the board label with its gap.
inline constexpr double seatGridPadding = 12;
inline constexpr double seatGridGap = 4;
inline constexpr double seatGridBoardBand = 22;

}  // namespace sorvantik
