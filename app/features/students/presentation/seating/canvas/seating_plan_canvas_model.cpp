/*
 * Turns the students of a class and its seating plan state into list rows for desks and room
 * elements, and hands drags, drops and taps to the plan's controller. Setting the class id starts
 * the watches; what they deliver is kept in m_inputs and m_sources, and rebuild() computes both
 * row lists afresh from there. No row is built before a first plan state has arrived. A desk drag
 * lives in the preview and in member fields until it ends and is committed, while an element drag
 * gives each move to the controller. Drag and drop points pass through floorOf() first, so they
 * need a laid-out room layer.
 */
#include "app/features/students/presentation/seating/canvas/seating_plan_canvas_model.h"

#include "app/core/result/write_outcome_feedback.h"
#include "app/core/settings/settings_providers.h"
#include "app/features/classes/providers.h"
#include "app/features/students/presentation/seating/grid/seat_tap_handler.h"
#include "app/features/students/providers.h"
#include "packages/class_register/seating/seating_canvas.h"
#include "packages/core/room_element_type.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

QPointF pointOf(const XyPos& position)
{
    return QPointF(position.x(), position.y());
}

}  // namespace

// The names stand in the same order as the Role enum and as the values setDesks() puts into a row;
// change the three together.
CanvasDeskRows::CanvasDeskRows(QObject* parent)
    : KeyedListModel({"studentId", "restX", "restY", "look", "liftedLook", "collidingLook"}, parent)
{
}

void CanvasDeskRows::setDesks(const QList<Desk>& desks)
{
    QList<Row> rows;
    rows.reserve(desks.size());
    for (const Desk& desk : desks) {
        // The student id goes in twice, as the key of the row and as its first value. The looks
        // are a type of their own and need the explicit QVariant wrapping.
        rows.append(Row{desk.studentId,
                        {desk.studentId, desk.position.x(), desk.position.y(), QVariant::fromValue(desk.look),
                         QVariant::fromValue(desk.liftedLook), QVariant::fromValue(desk.collidingLook)}});
    }
    setKeyedRows(std::move(rows));
}

CanvasElementRows::CanvasElementRows(QObject* parent)
    : KeyedListModel({"elementId", "kind", "vertical", "drawnX", "drawnY", "drawnWidth", "drawnHeight", "wallMounted",
                      "dragged", "selected"},
                     parent)
{
}

void CanvasElementRows::setElements(const QList<Element>& elements)
{
    QList<Row> rows;
    rows.reserve(elements.size());
    for (const Element& element : elements) {
        // The values follow the order of the role names in the constructor; one out of place would
        // show up under another role.
        rows.append(
            Row{element.id,
                {element.id, element.kind, element.vertical, element.drawnAt.x(), element.drawnAt.y(),
                 element.size.width(), element.size.height(), element.wallMounted, element.dragged, element.selected}});
    }
    setKeyedRows(std::move(rows));
}

// The callback can ask for a rebuild before there is a plan state; rebuild() then returns at its
// first check.
SeatingPlanCanvasModel::SeatingPlanCanvasModel(QObject* parent)
    : ViewModel(parent)
    , m_sources([this] { rebuild(); })
{
}

// With a start of (100, 50) and a live position of (300, 80), a colliding drop gives (100, 50) and
// a free one (300, 80). A collision without a known start falls through to the live position.
std::optional<QPointF> SeatingPlanCanvasModel::dropPosition(bool colliding, std::optional<QPointF> start,
                                                            std::optional<QPointF> live)
{
    if (colliding && start) {
        return start;
    }
    return live;
}

WallSide SeatingPlanCanvasModel::drawnWall(const SeatingRoom& room, QPointF position, QSizeF size)
{
    // The position is the top-left corner, so half the size is added: a corner at (100, 0) with a
    // size of 80 by 20 is judged by the point (140, 10).
    return room.nearestWall(position.x() + size.width() / 2, position.y() + size.height() / 2);
}

void SeatingPlanCanvasModel::setClassId(const QString& classId)
{
    // The id can be set once: after a first non-empty value a different one is ignored, so the
    // watches below are set up a single time per model.
    if (classId == m_classId || !m_classId.isEmpty()) {
        return;
    }
    m_classId = classId;
    Q_EMIT classIdChanged();
    // The generic lambda lets m_inputs watch providers of different value types through this
    // model's own watch().
    m_inputs.follow([this](const auto& provider, auto onValue) { watch(provider, std::move(onValue)); }, m_classId,
                    [this] { rebuild(); });
    watch(studentsForClassProvider(m_classId), [this](const AsyncValue<QList<StudentUIModel>>& value) {
        // A value that is not there leaves the last known students in place instead of emptying
        // the canvas.
        if (const QList<StudentUIModel>* students = value.valueOrNull()) {
            m_inputs.students = *students;
            rebuild();
        }
    });
    watch(seatingPlanControllerProvider(m_classId), [this](const SeatingPlanState& state) {
        // Both comparisons need the old state and room, so they come before the assignments below.
        // The first state counts as a change of edit mode even when the mode is off.
        const bool editMoved = !m_inputs.state || m_inputs.state->isEditMode != state.isEditMode;
        const bool roomMoved = !(state.room == m_room);
        m_inputs.state = state;
        m_room = state.room;
        // The date or the metric may differ in the new state, so the sources are pointed at them
        // before rebuild() reads labels and days from them.
        if (Container* current = container()) {
            m_sources.follow(*current, m_classId, state.selectedDate, state.metricToShow);
        }
        // The signals go out after the state and the room are stored, so a handler that reads
        // roomWidth() or editMode() gets the new values.
        if (roomMoved) {
            Q_EMIT roomChanged();
        }
        if (editMoved) {
            Q_EMIT editModeChanged();
        }
        rebuild();
    });
}

void SeatingPlanCanvasModel::setRoomLayer(QQuickItem* layer)
{
    if (layer == m_roomLayer) {
        return;
    }
    m_roomLayer = layer;
    Q_EMIT roomLayerChanged();
}

void SeatingPlanCanvasModel::setInteracting(bool interacting)
{
    if (interacting == m_interacting) {
        return;
    }
    m_interacting = interacting;
    Q_EMIT interactingChanged();
    // The flag is an input of the desk looks, so the rows have to be computed again.
    rebuild();
}

QSizeF SeatingPlanCanvasModel::canvasSize() const
{
    return SeatingCanvas(m_room).size();
}

double SeatingPlanCanvasModel::band()
{
    return SeatingCanvas::band();
}

// Looks the controller up anew on each call and gives null without a container, with a disposed
// one or before a class is set. Callers check the result.
std::shared_ptr<SeatingPlanController> SeatingPlanCanvasModel::plan() const
{
    Container* current = container();
    if (current == nullptr || current->isDisposed() || m_classId.isEmpty()) {
        return nullptr;
    }
    return current->notifier(seatingPlanControllerProvider(m_classId));
}

void SeatingPlanCanvasModel::rebuild()
{
    if (!m_inputs.state) {
        return;
    }
    const SeatingPlanState& state = *m_inputs.state;
    QList<CanvasDeskRows::Desk> desks;
    for (const StudentUIModel& student : m_inputs.students) {
        const QString& id = student.student().id;
        const std::optional<XyPos>* position = state.localPositions.find(id);
        // A student can be absent from the map or be in it without a position; both mean there is
        // no desk to draw.
        if (position == nullptr || !position->has_value()) {
            continue;
        }
        DeskTileInputs inputs;
        inputs.name = student.name(state.nameFormat);
        inputs.metric = m_sources.labelOf(id);
        inputs.day = m_sources.dayOf(id);
        inputs.todayText = m_inputs.todayText(inputs.day);
        inputs.canRemove = true;
        inputs.editMode = state.isEditMode;
        inputs.placed = true;
        inputs.interacting = m_interacting;
        inputs.focusMode = state.focusMode;
        inputs.ticked = m_inputs.ticked(id);
        inputs.metricShown = state.metricToShow;
        // The three looks come from one set of inputs whose flags build up: resting, then lifted,
        // then lifted and colliding. The order of these steps matters, since no flag is taken
        // back.
        CanvasDeskRows::Desk desk{id, pointOf(**position), studentDeskLook(inputs), {}, {}};
        inputs.lifted = true;
        desk.liftedLook = studentDeskLook(inputs);
        inputs.colliding = true;
        desk.collidingLook = studentDeskLook(inputs);
        desks.append(desk);
    }
    m_desks.setDesks(desks);
    rebuildElements();
}

// Needs a plan state, as it reads it unchecked; its callers make sure of that. Drag start and end
// call it directly because they change the dragged mark but no desk look.
void SeatingPlanCanvasModel::rebuildElements()
{
    const SeatingPlanState& state = *m_inputs.state;
    QList<CanvasElementRows::Element> elements;
    for (const auto& [id, position] : state.elementPositions) {
        // An element without a known shape is drawn as a teacher's desk lying flat.
        const ElementShape shape = state.elementShapes.value(id, ElementShape{RoomElementType::desk(), false});
        CanvasElementRows::Element element;
        element.id = id;
        element.kind = shape.type;
        element.vertical = shape.vertical;
        element.size = SeatingPlanState::elementSize(shape);
        element.wallMounted = RoomElementType::isWallMounted(shape.type);
        element.drawnAt = pointOf(position);
        // The wall is chosen from the stored floor position, so this must happen before drawnAt is
        // overwritten with canvas units.
        if (element.wallMounted) {
            const WallSide wall = drawnWall(state.room, element.drawnAt, element.size);
            element.drawnAt =
                SeatingCanvas::toCanvas(SeatingCanvas::wallRenderPos(element.drawnAt, element.size, wall));
        }
        element.dragged = m_dragElement == id;
        element.selected = state.selectedElementId == id;
        elements.append(element);
    }
    m_elements.setElements(elements);
}

// Uses the same wall placement as rebuildElements() but without toCanvas(), because the result is
// subtracted from a pointer position in floor units. Needs a plan state.
QPointF SeatingPlanCanvasModel::drawnCornerOf(const QString& elementId) const
{
    const SeatingPlanState& state = *m_inputs.state;
    const QPointF stored = pointOf(state.elementPositions.value(elementId));
    const ElementShape shape = state.elementShapes.value(elementId, ElementShape{RoomElementType::desk(), false});
    if (!RoomElementType::isWallMounted(shape.type)) {
        return stored;
    }
    const QSizeF size = SeatingPlanState::elementSize(shape);
    return SeatingCanvas::wallRenderPos(stored, size, drawnWall(state.room, stored, size));
}

std::optional<QPointF> SeatingPlanCanvasModel::floorOf(QPointF global) const
{
    if (!m_roomLayer || m_roomLayer->window() == nullptr || m_roomLayer->width() <= 0 || m_roomLayer->height() <= 0) {
        return std::nullopt;
    }
    // The mapping also undoes the zoom and offset of the items above the layer, so the same spot
    // in the room gives the same floor point at any zoom.
    return m_roomLayer->mapFromGlobal(global);
}

void SeatingPlanCanvasModel::deskDragStarted(const QString& studentId, QPointF global)
{
    const std::optional<QPointF> floor = floorOf(global);
    const auto controller = plan();
    // Nothing is stored until these checks and the one for a position have passed; after a refused
    // start, the move and end handlers find no dragged student and do nothing.
    if (!floor || !controller || !m_inputs.state) {
        return;
    }
    const std::optional<XyPos> position = m_inputs.state->localPositions.value(studentId);
    if (!position) {
        return;
    }
    controller->draggingStudentId = studentId;
    m_dragStudent = studentId;
    m_dragStart = pointOf(*position);
    // Keeps the desk from jumping to the pointer. A desk at (100, 50) gripped at (130, 70) has the
    // offset (30, 20), so a pointer at (230, 90) puts its corner at (200, 70).
    m_grabOffset = *floor - *m_dragStart;
    m_colliding = false;
    m_preview.set(false, studentId, m_dragStart);
    Q_EMIT draggingChanged();
}

void SeatingPlanCanvasModel::deskDragMoved(QPointF global)
{
    const std::optional<QPointF> floor = floorOf(global);
    const auto controller = plan();
    if (!floor || !m_grabOffset || !m_dragStudent || !controller) {
        return;
    }
    const QPointF corner = *floor - *m_grabOffset;
    const SeatSnap snap = controller->computeSnap(*m_dragStudent, corner.x(), corner.y());
    // The last move decides: deskDragEnded() reads this flag to choose between the start and the
    // live position.
    m_colliding = snap.collides;
    m_preview.set(snap.collides, m_dragStudent, pointOf(snap.point));
}

void SeatingPlanCanvasModel::deskDragEnded()
{
    if (!m_dragStudent) {
        return;
    }
    const auto controller = plan();
    const QString id = *m_dragStudent;
    // The target depends on the start, the collision flag and the preview, so it is worked out
    // before they are cleared.
    const std::optional<QPointF> target = dropPosition(m_colliding, m_dragStart, m_preview.livePos());
    m_dragStudent.reset();
    m_dragStart.reset();
    m_grabOffset.reset();
    m_colliding = false;
    // Without a controller nothing can be committed, but the drag still has to close, or
    // panEnabled would stay false.
    if (!controller) {
        m_preview.reset();
        Q_EMIT draggingChanged();
        return;
    }
    if (target) {
        controller->commitPosition(id, XyPos(target->x(), target->y()));
    }
    controller->draggingStudentId.reset();
    // The resting desk is at its new place before the lifted one goes.
    m_preview.reset();
    Q_EMIT draggingChanged();
    // Runs after a collision too; the position committed then is the one the desk started from.
    detach(bindOutcome(this, controller->saveAllPositions(), defaultWriteFailureMessage), LogArea::seating,
           QStringLiteral("Sitzplätze speichern"));
}

void SeatingPlanCanvasModel::deskTapped(const QString& studentId, QObject* context)
{
    Container* current = container();
    const StudentUIModel* student = m_inputs.student(studentId);
    // The tap handler takes the student, the plan state and the class by reference, so a tap that
    // comes before they are loaded is dropped.
    if (current == nullptr || student == nullptr || !m_inputs.state || !m_inputs.schoolClass) {
        return;
    }
    detach(handleSeatTap(context, *m_inputs.state, m_inputs.ticked(studentId), *current, *m_inputs.schoolClass,
                         *student, m_sources.dayOf(studentId)),
           LogArea::seating, QStringLiteral("Sitzplatz antippen"));
}

void SeatingPlanCanvasModel::removeDesk(const QString& studentId)
{
    if (const auto controller = plan()) {
        controller->removeFromPlan(studentId);
    }
}

void SeatingPlanCanvasModel::elementDragStarted(const QString& elementId, QPointF global)
{
    const std::optional<QPointF> floor = floorOf(global);
    const auto controller = plan();
    // The check for the element also guards drawnCornerOf(), which would otherwise work from a
    // default position.
    if (!floor || !controller || !m_inputs.state || !m_inputs.state->elementPositions.contains(elementId)) {
        return;
    }
    controller->draggingElementId = elementId;
    m_dragElement = elementId;
    // Measured from the drawn corner, not the stored one: a door or window is drawn moved onto its
    // wall and would jump at the first move.
    m_elementGrab = *floor - drawnCornerOf(elementId);
    Q_EMIT draggingChanged();
    rebuildElements();
}

void SeatingPlanCanvasModel::elementDragMoved(QPointF global)
{
    const std::optional<QPointF> floor = floorOf(global);
    const auto controller = plan();
    if (!floor || !m_elementGrab || !m_dragElement || !controller) {
        return;
    }
    const QPointF corner = *floor - *m_elementGrab;
    // There is no preview for elements; each move goes straight to the controller, and ending the
    // drag only has to save.
    controller->snapAndUpdateElement(*m_dragElement, corner.x(), corner.y());
}

void SeatingPlanCanvasModel::elementDragEnded()
{
    if (!m_dragElement) {
        return;
    }
    // Cleared before rebuildElements() runs, so that the row loses its dragged mark.
    m_dragElement.reset();
    m_elementGrab.reset();
    Q_EMIT draggingChanged();
    const auto controller = plan();
    if (m_inputs.state) {
        rebuildElements();
    }
    if (!controller) {
        return;
    }
    controller->draggingElementId.reset();
    detach(bindOutcome(this, controller->saveElementPositions(), defaultWriteFailureMessage), LogArea::seating,
           QStringLiteral("Objekte speichern"));
}

void SeatingPlanCanvasModel::elementTapped(const QString& elementId)
{
    if (const auto controller = plan(); controller && editMode()) {
        controller->selectElement(elementId);
    }
}

void SeatingPlanCanvasModel::floorTapped()
{
    // editMode() is true only with a plan state, which makes the access to m_inputs.state after it
    // valid. Without a selection the controller is not called.
    if (const auto controller = plan(); controller && editMode() && m_inputs.state->selectedElementId) {
        controller->selectElement(std::nullopt);
    }
}

void SeatingPlanCanvasModel::dropStudent(const QString& studentId, QPointF globalCorner)
{
    // The point is already the corner of the tile, so no grab offset is taken off.
    const std::optional<QPointF> floor = floorOf(globalCorner);
    const auto controller = plan();
    if (!floor || !controller) {
        return;
    }
    // Over another desk the new one stays where it was dropped; the teacher moves one of them.
    controller->snapAndUpdatePosition(studentId, floor->x(), floor->y());
}

}  // namespace sorvantik
