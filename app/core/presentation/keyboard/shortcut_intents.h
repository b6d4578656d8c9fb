#pragma once

#include "app/core/presentation/keyboard/grid_geometry.h"
#include "packages/core/grading/decimal.h"

#include <QString>

#include <variant>

namespace sorvantik {

// What the catalogue's keys raise. Each intent belongs to the component that handles it; they
// are declared together so that one catalogue can name them all.
struct LeaveScreenIntent
{
    friend bool operator==(const LeaveScreenIntent&, const LeaveScreenIntent&) = default;
};

struct DeleteGradeIntent
{
    friend bool operator==(const DeleteGradeIntent&, const DeleteGradeIntent&) = default;
};

struct NextStudentIntent
{
    friend bool operator==(const NextStudentIntent&, const NextStudentIntent&) = default;
};

struct PreviousStudentIntent
{
    friend bool operator==(const PreviousStudentIntent&, const PreviousStudentIntent&) = default;
};

// The timetable's synchronisation of the shown week with WebUntis (a mouse wheel cannot pull the
// grid down).
struct SyncWeekIntent
{
    friend bool operator==(const SyncWeekIntent&, const SyncWeekIntent&) = default;
};

// The weight split bar's step, in signed percentage points.
struct WeightStepIntent
{
    int step = 0;
    friend bool operator==(const WeightStepIntent&, const WeightStepIntent&) = default;
};

// A digit key's grade option: its value and its label.
struct SelectGradeIntent
{
    Decimal value;
    QString label;
    friend bool operator==(const SelectGradeIntent&, const SelectGradeIntent&) = default;
};

using ShortcutIntent = std::variant<GridMoveIntent, LeaveScreenIntent, DeleteGradeIntent, NextStudentIntent,
                                    PreviousStudentIntent, WeightStepIntent, SelectGradeIntent, SyncWeekIntent>;

}  // namespace sorvantik
