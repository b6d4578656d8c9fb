/*
 * Implements the value operations of a plan state: copying with changes, comparing and hashing,
 * and two questions about what stands where in the room. Positions and shapes live in separate
 * maps joined by the element id, so the geometry skips an id that its partner map lacks. Equality
 * and hash both ignore the order of map entries and have to stay in step, because equal states
 * must have equal hashes.
 */
#include "app/features/students/seating_plan/seating_plan_state.h"

#include "packages/core/room_element_type.h"

#include <QHashFunctions>

namespace sorvantik {

namespace {

// One direction is enough: keys are unique, so with equal sizes, finding each entry of a in b
// leaves no room for an extra one in b. {x:1, y:2} equals {y:2, x:1}, while {x:1} against {x:1,
// y:2} already fails on the size.
template<typename V>
bool sameContent(const InsertionOrderedMap<QString, V>& a, const InsertionOrderedMap<QString, V>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (const auto& [key, value] : a) {
        const V* other = b.find(key);
        if (other == nullptr || !(*other == value)) {
            return false;
        }
    }
    return true;
}

size_t hashOf(const XyPos& pos, size_t seed = 0)
{
    return qHashMulti(seed, pos.x(), pos.y());
}
// No position hashes to the bare seed, so a pupil in the pool still adds the hash of its id to the
// map's sum.
size_t hashOf(const std::optional<XyPos>& pos, size_t seed = 0)
{
    return pos ? hashOf(*pos, seed) : seed;
}
size_t hashOf(const ElementShape& shape, size_t seed = 0)
{
    return qHashMulti(seed, shape.type, shape.vertical);
}

// Independent of the order, as the equality is.
template<typename V>
size_t contentHash(const InsertionOrderedMap<QString, V>& map)
{
    // Addition gives the same sum in any order, and the XOR ties a key to its own value before the
    // sum is taken. Overflow simply wraps, as the type is unsigned.
    size_t hash = 0;
    for (const auto& [key, value] : map) {
        hash += qHash(key) ^ hashOf(value);
    }
    return hash;
}

// Tests whether a change is present, not what it holds, so a change to false does replace true.
template<typename T>
T changed(const std::optional<T>& change, const T& current)
{
    return change ? *change : current;
}

// With "c1" as the current value, a patch set to "c2" gives "c2", a clearing patch gives none, and
// an untouched patch gives "c1".
std::optional<QString> patched(const FieldPatch<QString>& patch, const std::optional<QString>& current)
{
    if (patch.isSet()) {
        return patch.value();
    }
    return patch.isClear() ? std::nullopt : current;
}

}  // namespace

SeatingPlanState SeatingPlanState::copyWith(const SeatingPlanChanges& changes) const
{
    // Starting from a full copy means that a field without a line below silently keeps its old
    // value. A new state field needs its line here and in the equality.
    SeatingPlanState next = *this;
    next.localPositions = changed(changes.localPositions, localPositions);
    next.elementPositions = changed(changes.elementPositions, elementPositions);
    next.elementShapes = changed(changes.elementShapes, elementShapes);
    next.isEditMode = changed(changes.isEditMode, isEditMode);
    next.selectedDate = changed(changes.selectedDate, selectedDate);
    next.isLoadingDate = changed(changes.isLoadingDate, isLoadingDate);
    next.nameFormat = changed(changes.nameFormat, nameFormat);
    next.metricToShow = changed(changes.metricToShow, metricToShow);
    next.focusMode = changed(changes.focusMode, focusMode);
    next.selectedCustomColumn = patched(changes.selectedCustomColumn, selectedCustomColumn);
    next.selectedElementId = patched(changes.selectedElementId, selectedElementId);
    next.room = changed(changes.room, room);
    return next;
}

QSizeF SeatingPlanState::elementSize(const ElementShape& shape)
{
    // The depth of an element becomes its height on the plan, the extent along y.
    const ElementSize size = RoomElementType::sizeOf(shape.type, shape.vertical);
    return QSizeF(size.width, size.depth);
}

std::optional<WallSide> SeatingPlanState::boardSideOf(const ElementPositionMap& positions,
                                                      const ElementShapeMap& shapes, const SeatingRoom& room)
{
    for (const auto& [id, shape] : shapes) {
        const XyPos* pos = positions.find(id);
        // A board without a position does not end the search; a later placed board can still
        // decide.
        if (shape.type != RoomElementType::board() || pos == nullptr) {
            continue;
        }
        const QSizeF size = elementSize(shape);
        // Positions are top left corners, so half the size is added to measure from the middle of
        // the board. From the corner, a wide board could seem closer to a side wall.
        return room.nearestWall(pos->x() + size.width() / 2, pos->y() + size.height() / 2);
    }
    return std::nullopt;
}

QList<SeatRect> SeatingPlanState::occupiedRects(const QString& excludedStudentId) const
{
    QList<SeatRect> rects;
    for (const auto& [id, pos] : localPositions) {
        // The excluded pupil's desk is left out so that a desk being moved does not collide with
        // its own old place.
        if (id != excludedStudentId && pos) {
            rects.append(SeatRect{pos->x(), pos->y(), SeatingRoom::deskWidth, SeatingRoom::deskHeight});
        }
    }
    for (const auto& [id, pos] : elementPositions) {
        const ElementShape* shape = elementShapes.find(id);
        // Without a shape the size is unknown, and wall-mounted elements take no floor space from
        // the desks.
        if (shape == nullptr || RoomElementType::isWallMounted(shape->type)) {
            continue;
        }
        const QSizeF size = elementSize(*shape);
        rects.append(SeatRect{pos.x(), pos.y(), size.width(), size.height()});
    }
    return rects;
}

bool operator==(const SeatingPlanState& a, const SeatingPlanState& b)
{
    return sameContent(a.localPositions, b.localPositions) && sameContent(a.elementPositions, b.elementPositions)
           && sameContent(a.elementShapes, b.elementShapes) && a.isEditMode == b.isEditMode
           && a.selectedDate == b.selectedDate && a.isLoadingDate == b.isLoadingDate && a.nameFormat == b.nameFormat
           && a.metricToShow == b.metricToShow && a.focusMode == b.focusMode
           && a.selectedCustomColumn == b.selectedCustomColumn && a.selectedElementId == b.selectedElementId
           && a.room == b.room;
}

size_t qHash(const SeatingPlanState& state, size_t seed)
{
    // Each optional id goes in as text plus a flag, so that none and an empty string, which are
    // unequal, do not feed the hash the same values.
    return qHashMulti(seed, contentHash(state.localPositions), contentHash(state.elementPositions),
                      contentHash(state.elementShapes), state.isEditMode, state.selectedDate.epochDays(),
                      state.isLoadingDate, static_cast<int>(state.nameFormat), static_cast<int>(state.metricToShow),
                      static_cast<int>(state.focusMode), state.selectedCustomColumn.value_or(QString()),
                      state.selectedCustomColumn.has_value(), state.selectedElementId.value_or(QString()),
                      state.selectedElementId.has_value(), state.room);
}

}  // namespace sorvantik
