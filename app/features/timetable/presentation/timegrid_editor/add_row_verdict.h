#pragma once

#include "packages/timetable/timegrid/timegrid_draft_row.h"

#include <variant>

namespace sorvantik {

// "Stunde hinzufügen" appends this row.
struct AddRowPossible
{
    TimegridDraftRow row;

    friend bool operator==(const AddRowPossible&, const AddRowPossible&) = default;
};

// A further row of the last row's length would end after midnight.
struct DayEnded
{
    int minutes = 0;

    friend bool operator==(const DayEnded&, const DayEnded&) = default;
};

using AddRowVerdict = std::variant<AddRowPossible, DayEnded>;

}  // namespace sorvantik
