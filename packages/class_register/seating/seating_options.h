#pragma once

namespace sorvantik {

// Which grade figure a desk shows; the value names are what the view preferences store.
enum class SeatMetric { none, avgParticipation, oral, written, total };

// What a tap on a desk does: the standard action, or ticking the chosen checklist column.
enum class SeatingFocusMode { standard, customCheckbox };

// Cell density of the compact seat grid.
enum class SeatCellDensity { comfortable, dense };

}  // namespace sorvantik
