#pragma once

#include "app/features/timetable/presentation/timegrid_editor/add_row_verdict.h"
#include "packages/timetable/timegrid/timegrid.h"
#include "packages/timetable/timegrid/timegrid_fault.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QString>

#include <optional>
#include <vector>

namespace sorvantik {

// The settings row's line: the default grid's start and length without stored units, else the
// number of periods and the day's span.
QString timegridTileSummary(const std::vector<TimegridUnitEntity>& units);
// "8 Stunden · 07:30 – 14:25" for a valid grid.
QString timegridSummaryLine(const Timegrid& grid);
QString timegridFaultText(const TimegridFault& fault);
// None while a row can be added.
std::optional<QString> addRowBlockedText(const AddRowVerdict& verdict);
QString breakText(int minutes);
// The blocker line under the rows of an invalid grid.
QString timegridBlockerText(const TimegridInvalid& invalid);
// The reset's question, with the default grid's start and length.
QString timegridResetText();

}  // namespace sorvantik
