#pragma once

#include "packages/class_register/seating/seating_options.h"
#include "packages/class_register/seating/seating_room.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/field_patch.h"
#include "packages/core/insertion_ordered_map.h"
#include "packages/core/text/name_format.h"
#include "packages/core/xy_pos.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace sorvantik {

// Kind and orientation of a room element on the plan.
struct ElementShape
{
    QString type;
    bool vertical = false;

    friend bool operator==(const ElementShape&, const ElementShape&) = default;
};

// Insertion-ordered: the board side and the occupied rectangles walk them in order.
using SeatPositionMap = InsertionOrderedMap<QString, std::optional<XyPos>>;
using ElementPositionMap = InsertionOrderedMap<QString, XyPos>;
using ElementShapeMap = InsertionOrderedMap<QString, ElementShape>;

struct SeatingPlanChanges;

// What the seating plan of one class shows. A value: every change makes a new one.
struct SeatingPlanState
{
    // Desk positions as shown; a pupil mapped to none (or missing) sits in the pool.
    SeatPositionMap localPositions;
    ElementPositionMap elementPositions;
    ElementShapeMap elementShapes;
    bool isEditMode = false;
    CalendarDay selectedDate = CalendarDay::fromEpochDays(0);
    bool isLoadingDate = true;
    NameFormat nameFormat = NameFormat::firstLast;
    SeatMetric metricToShow = SeatMetric::none;
    SeatingFocusMode focusMode = SeatingFocusMode::standard;
    // The checklist column a tap ticks in the customCheckbox mode.
    std::optional<QString> selectedCustomColumn;
    std::optional<QString> selectedElementId;
    SeatingRoom room = SeatingRoom::byPresetCode(QStringLiteral("M"));

    SeatingPlanState copyWith(const SeatingPlanChanges& changes) const;

    // The size of an element shape: the kind's size, swapped when vertical.
    static QSizeF elementSize(const ElementShape& shape);
    // The wall the first placed board (in map order) faces; none without one.
    static std::optional<WallSide> boardSideOf(const ElementPositionMap& positions, const ElementShapeMap& shapes,
                                               const SeatingRoom& room);
    std::optional<WallSide> boardSide() const { return boardSideOf(elementPositions, elementShapes, room); }
    // The desks of the other pupils with a position, then every placed element with a shape
    // except doors and windows, each in map order.
    QList<SeatRect> occupiedRects(const QString& excludedStudentId) const;

    // The maps compare by content, whatever their order.
    friend bool operator==(const SeatingPlanState& a, const SeatingPlanState& b);
};

size_t qHash(const SeatingPlanState& state, size_t seed = 0);

// The fields copyWith replaces; a field left out keeps its value. The two optional ids are
// patches, so that clearing one differs from keeping it.
struct SeatingPlanChanges
{
    std::optional<SeatPositionMap> localPositions;
    std::optional<ElementPositionMap> elementPositions;
    std::optional<ElementShapeMap> elementShapes;
    std::optional<bool> isEditMode;
    std::optional<CalendarDay> selectedDate;
    std::optional<bool> isLoadingDate;
    std::optional<NameFormat> nameFormat;
    std::optional<SeatMetric> metricToShow;
    std::optional<SeatingFocusMode> focusMode;
    FieldPatch<QString> selectedCustomColumn;
    FieldPatch<QString> selectedElementId;
    std::optional<SeatingRoom> room;
};

}  // namespace sorvantik
