#pragma once

#include "app/features/timetable/untis_day_entry.h"

#include <QString>

namespace sorvantik {

// The chip's tooltip and spoken text: the label, then the room, the substitution text and the
// info text where they add something, then "Entfall" for a cancelled entry, joined by " · ".
QString untisDayChipDetail(const UntisDayEntry& entry);

}  // namespace sorvantik
