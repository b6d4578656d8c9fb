/*
 * Drives the seating plan of one class. Each change is worked out on a copy of the shown maps and
 * published as a new state, while the ids of moved desks and elements are noted as dirty. Lists
 * from storage are merged around those ids, and a save clears an id only if its place did not
 * change while the write ran. The coroutines that use the controller after a wait hold a shared
 * pointer to it. On disposal, whatever is still dirty goes to a detached write that needs the
 * commands alone.
 */
#include "app/features/students/seating_plan/seating_plan_controller.h"

#include "app/core/providers/neighbour_providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/time_providers.h"
#include "app/features/classes/providers.h"
#include "app/features/students/providers.h"
#include "app/features/students/seating_plan/seating_view_prefs.h"
#include "packages/core/room_element_type.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QCoroTimer>

#include <chrono>
#include <vector>

namespace sorvantik {

namespace {

// The place of an element that is stored without a point. It is clamped to the room like a stored
// point before it is shown.
const XyPos defaultElementPosition(40, 40);

// Stands in where an id has a shown position but no entry in the shape map, so that clamping and
// saving still have a size and a type to work with.
ElementShape defaultShape()
{
    return ElementShape{RoomElementType::desk(), false};
}

XyPos toXy(QPointF point)
{
    return XyPos(point.x(), point.y());
}

XyPos clampDesk(const SeatingRoom& room, const XyPos& pos)
{
    return toXy(room.clamp(pos.x(), pos.y(), SeatingRoom::deskWidth, SeatingRoom::deskHeight));
}

// The footprint depends on the type and on the orientation, so a position has to be clamped again
// whenever either of them or the room changes.
XyPos clampElement(const SeatingRoom& room, const XyPos& pos, const ElementShape& shape)
{
    const QSizeF size = SeatingPlanState::elementSize(shape);
    return toXy(room.clamp(pos.x(), pos.y(), size.width(), size.height()));
}

// None means that the pupil has no seat, and it stays none instead of turning into a default
// point. A stored seat is clamped on reading, so the shown point can differ from the stored one;
// that alone does not make the desk dirty.
std::optional<XyPos> storedSeat(const SeatingRoom& room, const StudentUIModel& student)
{
    const std::optional<XyPos>& seat = student.student().seat;
    return seat ? std::optional<XyPos>(clampDesk(room, *seat)) : std::nullopt;
}

ElementShape shapeOf(const RoomElementEntity& element)
{
    return ElementShape{element.type, element.vertical};
}

XyPos storedElementPosition(const SeatingRoom& room, const RoomElementEntity& element)
{
    return clampElement(room, element.pos.value_or(defaultElementPosition), shapeOf(element));
}

// True only for a settled value. One that is still carried along during a reload or after an error
// does not count, so a listener that asks this first never acts on old data. loadedValue below is
// less strict and accepts such a value.
template<typename T>
bool isDataOf(const AsyncValue<T>& value)
{
    return value.hasValue() && !value.isLoading() && !value.hasError();
}

// The current (or last) value of a watched list; none while it has none or after disposal.
template<typename P>
auto loadedValue(Ref* live, const P& provider)
    -> std::optional<std::decay_t<decltype(*live->read(provider).valueOrNull())>>
{
    if (live == nullptr) {
        return std::nullopt;
    }
    // Kept in a local because valueOrNull gives a pointer into it; the list is copied out before
    // the local goes.
    const auto value = live->read(provider);
    if (const auto* current = value.valueOrNull()) {
        return *current;
    }
    return std::nullopt;
}

// Logs a failed write and goes on. The three failures read differently in the log: an error with
// its details, a read-only store, and, as the remaining case, another write that was running.
void warnUnlessOk(const WriteOutcome<>& outcome, const QString& message)
{
    if (isWriteOk(outcome)) {
        return;
    }
    if (const auto* failure = std::get_if<WriteFailure>(&outcome)) {
        AppLogger::warn(message, LogArea::seating, failure->error);
    } else if (std::holds_alternative<WriteReadonly>(outcome)) {
        AppLogger::warn(message + QStringLiteral(" (nur lesbar)"), LogArea::seating);
    } else {
        AppLogger::warn(message + QStringLiteral(" (ein anderer Schreibvorgang lief)"), LogArea::seating);
    }
}

}  // namespace

// One view-prefs write at a time: a choice made meanwhile waits and only the newest is written, so
// two quick choices never lose the second to a busy write.
struct ViewPrefsQueue
{
    bool writing = false;
    std::optional<QString> next;
};

namespace {

// Writes until the queue is empty. It holds the commands and the queue by shared pointer and no
// controller, so closing the plan does not cut off the last choice. The flag is set before the
// first wait, so a choice made meanwhile finds it set and starts no second loop.
QCoro::Task<void> drainViewPrefs(std::shared_ptr<SettingsCommands> settings, std::shared_ptr<ViewPrefsQueue> queue)
{
    queue->writing = true;
    int busyRetries = 0;
    while (queue->next) {
        const QString json = *queue->next;
        const WriteOutcome<> outcome = co_await settings->setSeatingViewPrefs(json);
        // Another settings write held the commands: try again shortly, a few times.
        if (std::holds_alternative<WriteBusy>(outcome) && busyRetries < 20) {
            ++busyRetries;
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            continue;
        }
        busyRetries = 0;
        warnUnlessOk(outcome, QStringLiteral("View-Prefs nicht gespeichert"));
        // Cleared only if nothing newer came during the write. If A was being written and B was
        // chosen meanwhile, next holds B, differs from A, and the loop runs once more for B. A
        // failed write is cleared too, otherwise the loop would never end.
        if (queue->next == json) {
            queue->next.reset();
        }
    }
    queue->writing = false;
}

// Runs after the controller is gone: it holds the commands, never the controller.
QCoro::Task<void> storeLeftovers(std::shared_ptr<StudentCommands> students,
                                 std::shared_ptr<RoomElementCommands> elements, SeatPositions seats,
                                 RoomElementLayoutMap layout)
{
    if (!seats.isEmpty()) {
        const WriteOutcome<> outcome = co_await students->updateStudentPositions(seats);
        warnUnlessOk(outcome, QStringLiteral("Sitzplätze beim Schließen des Sitzplans nicht gespeichert"));
    }
    // Runs even if the seats could not be stored. saveAllPositions instead stops at the first
    // failure, because there the caller gets the outcome and can save again.
    if (!layout.isEmpty()) {
        const WriteOutcome<> outcome = co_await elements->saveElementLayout(layout);
        warnUnlessOk(outcome, QStringLiteral("Raumobjekte beim Schließen des Sitzplans nicht gespeichert"));
    }
}

}  // namespace

SeatingPlanController::SeatingPlanController(QString classId)
    : m_classId(std::move(classId))
    , m_viewPrefs(std::make_shared<ViewPrefsQueue>())
{
}

// Puts together the first state from whatever is loaded at this moment; lists that are not there
// yet leave their maps empty. It must not call state() or publish, since the state it returns does
// not exist yet.
SeatingPlanState SeatingPlanController::build(Ref& ref)
{
    // Taken once and kept, because storePending needs the commands during disposal and the writing
    // methods then do not depend on a live ref.
    m_writers = Writers{ref.read(studentCommandsProvider), ref.read(roomElementCommandsProvider),
                        ref.read(classCommandsProvider), ref.read(settingsCommandsProvider)};

    SeatingPlanState initial;
    initial.room = storedRoom();
    const AsyncValue<QList<AppSettingEntity>> rows = ref.read(settingsStreamProvider);
    const SeatingViewPrefs prefs =
        SeatingViewPrefs::fromSettings(rows.valueOrNull() ? *rows.valueOrNull() : QList<AppSettingEntity>());
    initial.nameFormat = prefs.nameFormat;
    initial.metricToShow = prefs.metric;
    // Pupils and elements are read once here and not listened to. Later lists come in through
    // initPositions and initElements, which respect drags and unsaved changes.
    if (const auto students = loadedStudents()) {
        for (const StudentUIModel& student : *students) {
            initial.localPositions.insert(student.student().id, storedSeat(initial.room, student));
        }
    }
    if (const auto elements = loadedElements()) {
        for (const RoomElementEntity& element : *elements) {
            initial.elementShapes.insert(element.id, shapeOf(element));
            initial.elementPositions.insert(element.id, storedElementPosition(initial.room, element));
        }
    }
    initial.selectedDate = ref.read(todayProvider);

    // Followed for the controller's lifetime; the listeners run only after this build.
    Container& container = ref.container();
    // Shared with the dispose callback, which keeps the subscriptions alive until it runs. The
    // listeners capture a plain this, so they must not outlast the controller.
    auto subscriptions = std::make_shared<std::vector<Subscription>>();
    subscriptions->push_back(
        container.listen(settingsStreamProvider, [this](const AsyncValue<QList<AppSettingEntity>>*,
                                                        const AsyncValue<QList<AppSettingEntity>>& next) {
            if (isDataOf(next)) {
                initPrefs(*next.valueOrNull());
            }
        }));
    subscriptions->push_back(
        container.listen(visibleChecklistsProvider(m_classId),
                         [this](const QList<ChecklistEntity>*, const QList<ChecklistEntity>& checklists) {
                             QStringList ids;
                             for (const ChecklistEntity& checklist : checklists) {
                                 ids.append(checklist.id);
                             }
                             onVisibleChecklists(ids);
                         }));
    subscriptions->push_back(
        container.listen(classProvider(m_classId),
                         [this](const AsyncValue<SchoolClassUIModel>*, const AsyncValue<SchoolClassUIModel>& next) {
                             // A class without a room size leaves the shown room as it is. After
                             // setRoomSize the class reports the room that is already shown, and
                             // the comparison below then avoids a second publish.
                             if (!isDataOf(next) || !next.valueOrNull()->entity.roomSize) {
                                 return;
                             }
                             const SeatingRoom room = SeatingRoom::byPresetCode(*next.valueOrNull()->entity.roomSize);
                             if (!(room == state().room)) {
                                 applyRoom(room);
                             }
                         }));
    // The subscriptions go first, so no listener changes the state while the unsaved places are
    // being collected from it.
    ref.onDispose([this, subscriptions] {
        subscriptions->clear();
        storePending();
    });
    return initial;
}

SeatingRoom SeatingPlanController::storedRoom() const
{
    Ref* live = ref();
    if (live == nullptr) {
        return SeatingRoom::byPresetCode(QString());
    }
    const AsyncValue<SchoolClassUIModel> schoolClass = live->read(classProvider(m_classId));
    const SchoolClassUIModel* current = schoolClass.valueOrNull();
    return SeatingRoom::byPresetCode(current ? current->entity.roomSize.value_or(QString()) : QString());
}

std::optional<QList<StudentUIModel>> SeatingPlanController::loadedStudents() const
{
    return loadedValue(ref(), studentsForClassProvider(m_classId));
}

std::optional<QList<RoomElementEntity>> SeatingPlanController::loadedElements() const
{
    return loadedValue(ref(), roomElementsProvider(m_classId));
}

// Compares before writing and publishes once at the end, so a list that changes nothing shown
// causes no new state. Pupils missing from the list keep their entry here, unlike elements in
// initElements.
void SeatingPlanController::initPositions(const QList<StudentUIModel>& students)
{
    SeatPositionMap positions = state().localPositions;
    bool changed = false;
    for (const StudentUIModel& student : students) {
        const QString& id = student.student().id;
        // A desk the teacher moved but that is not stored yet keeps its place: the pupil list
        // comes again on every change of any pupil, also from synchronisation.
        if (id == draggingStudentId || m_dirtySeatIds.contains(id)) {
            continue;
        }
        const std::optional<XyPos> target = storedSeat(state().room, student);
        // Two levels of none: a null pointer means the pupil is not in the map yet, while an empty
        // optional means known but without a seat. A new pupil without a seat is therefore still
        // inserted.
        const std::optional<XyPos>* current = positions.find(id);
        if (current != nullptr && *current == target) {
            continue;
        }
        positions.insert(id, target);
        changed = true;
    }
    if (changed) {
        publish(state().copyWith({.localPositions = positions}));
    }
}

// Position and shape are merged together, since the position is clamped with the size that follows
// from the shape. Either one differing from what is shown replaces both.
void SeatingPlanController::initElements(const QList<RoomElementEntity>& elements)
{
    ElementPositionMap positions = state().elementPositions;
    ElementShapeMap shapes = state().elementShapes;
    bool changed = false;
    QSet<QString> listed;
    for (const RoomElementEntity& element : elements) {
        // Noted before the skip below, or a dragged or unsaved element would count as gone and be
        // removed further down.
        listed.insert(element.id);
        if (element.id == draggingElementId || m_dirtyElementIds.contains(element.id)) {
            continue;
        }
        const ElementShape shape = shapeOf(element);
        const XyPos position = storedElementPosition(state().room, element);
        const XyPos* shownPosition = positions.find(element.id);
        const ElementShape* shownShape = shapes.find(element.id);
        if (shownPosition != nullptr && *shownPosition == position && shownShape != nullptr && *shownShape == shape) {
            continue;
        }
        positions.insert(element.id, position);
        shapes.insert(element.id, shape);
        changed = true;
    }
    // An element that is no longer listed disappears even if it was dirty. Its id may stay in the
    // dirty set, but pendingLayout goes through the shown positions and so writes nothing for it.
    for (const QString& id : positions.keys()) {
        if (!listed.contains(id)) {
            // The removal has to stand on the left: with changed first, the short circuit would
            // skip it as soon as one change had been found.
            changed = positions.remove(id) || changed;
        }
    }
    for (const QString& id : shapes.keys()) {
        if (!listed.contains(id)) {
            changed = shapes.remove(id) || changed;
        }
    }
    if (changed) {
        publish(state().copyWith({.elementPositions = positions, .elementShapes = shapes}));
    }
}

void SeatingPlanController::initPrefs(const QList<AppSettingEntity>& rows)
{
    const SeatingViewPrefs prefs = SeatingViewPrefs::fromSettings(rows);
    // A choice still being written is newer than the rows.
    if (!m_viewPrefs->writing && (prefs.nameFormat != state().nameFormat || prefs.metric != state().metricToShow)) {
        publish(state().copyWith({.nameFormat = prefs.nameFormat, .metricToShow = prefs.metric}));
    }
    // The room is read from the class and not from the rows, so it is compared even while a view
    // choice is being written.
    const SeatingRoom room = storedRoom();
    if (!(room == state().room)) {
        applyRoom(room);
    }
}

// Fits the whole plan into another room. Saved desks start again from their stored point and not
// from the shown one, so a change to a smaller room and back returns them to where they were.
// Unsaved desks have only their shown place to start from. Nothing is marked dirty here, since the
// clamped points follow from the room and are no choice of the teacher.
void SeatingPlanController::applyRoom(const SeatingRoom& room)
{
    SeatPositionMap seats;
    for (const auto& [id, shown] : state().localPositions) {
        seats.insert(id, shown ? std::optional<XyPos>(clampDesk(room, *shown)) : std::nullopt);
    }
    // Overwrites the clamped shown seats from the loop above. That loop still matters for pupils
    // that are dragged, unsaved or not in the loaded list.
    if (const auto students = loadedStudents()) {
        for (const StudentUIModel& student : *students) {
            const QString& id = student.student().id;
            if (id != draggingStudentId && !m_dirtySeatIds.contains(id)) {
                seats.insert(id, storedSeat(room, student));
            }
        }
    }

    QHash<QString, RoomElementEntity> stored;
    if (const auto elements = loadedElements()) {
        for (const RoomElementEntity& element : *elements) {
            stored.insert(element.id, element);
        }
    }
    ElementPositionMap positions;
    for (const auto& [id, shown] : state().elementPositions) {
        const ElementShape* shape = state().elementShapes.find(id);
        const auto found = stored.constFind(id);
        // The shown point is the best one known if the element is unsaved, is not in the loaded
        // list or was stored without a point. In the other cases the stored point is clamped anew.
        const bool keepShown = m_dirtyElementIds.contains(id) || found == stored.cend() || !found->pos;
        positions.insert(id, clampElement(room, keepShown ? shown : *found->pos, shape ? *shape : defaultShape()));
    }
    // Room and positions go out in one state, so the plan is never drawn with the new room and
    // places clamped for the old one.
    publish(state().copyWith({.localPositions = seats, .elementPositions = positions, .room = room}));
}

QCoro::Task<void> SeatingPlanController::initDate(std::optional<CalendarDay> date)
{
    const std::shared_ptr<SeatingPlanController> self = shared_from_this();
    if (date) {
        // Waits for one turn of the event loop, so the state changes after the caller has got its
        // task back and not in the middle of the call.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        publish(state().copyWith({.selectedDate = *date, .isLoadingDate = false}));
        co_return;
    }
    // Stays none if the query fails, finds no lesson day or cannot run after disposal. The date is
    // then left as it is, which is today from build unless another was set meanwhile, and only the
    // loading mark is cleared.
    std::optional<CalendarDay> lessonDay;
    try {
        Ref* live = ref();
        if (live != nullptr) {
            const std::shared_ptr<ILessonDayQueries> lessonDays = live->read(lessonDayQueriesProvider);
            const CalendarDay today = live->read(todayProvider);
            auto query = lessonDays->getMostRecentValidLessonDate(m_classId, today);
            lessonDay = co_await std::move(query);
        }
    } catch (...) {
        // The plan opens on today.
        AppLogger::debug(QStringLiteral("Letzter Unterrichtstag nicht lesbar – der Sitzplan zeigt heute"),
                         LogArea::seating);
    }
    if (lessonDay) {
        publish(state().copyWith({.selectedDate = *lessonDay, .isLoadingDate = false}));
    } else {
        publish(state().copyWith({.isLoadingDate = false}));
    }
}

SeatingPlanState SeatingPlanController::setDate(CalendarDay date)
{
    publish(state().copyWith({.selectedDate = date}));
    return state();
}

// Without a column the old one is cleared explicitly; an empty patch would leave it selected under
// the new mode.
void SeatingPlanController::setFocusMode(SeatingFocusMode mode, std::optional<QString> column)
{
    publish(state().copyWith(
        {.focusMode = mode,
         .selectedCustomColumn = column ? FieldPatch<QString>::set(*column) : FieldPatch<QString>::clear()}));
}

// If the checklist in focus is no longer visible, the plan returns to the standard mode, and the
// default argument of setFocusMode clears the column as well. Other modes are not touched.
void SeatingPlanController::onVisibleChecklists(const QStringList& checklistIds)
{
    const SeatingPlanState& current = state();
    if (current.focusMode == SeatingFocusMode::customCheckbox && current.selectedCustomColumn
        && !checklistIds.contains(*current.selectedCustomColumn)) {
        setFocusMode(SeatingFocusMode::standard);
    }
}

void SeatingPlanController::setMetric(SeatMetric metric)
{
    // Published before storing, because storeViewPrefs takes both preferences from the state.
    publish(state().copyWith({.metricToShow = metric}));
    storeViewPrefs();
}

void SeatingPlanController::storeViewPrefs()
{
    // Replaces a waiting choice instead of lining up behind it. Nothing is lost by that, as the
    // JSON holds the name format and the metric together. A loop that is already running picks the
    // new value up by itself.
    m_viewPrefs->next = SeatingViewPrefs{state().nameFormat, state().metricToShow}.toJson();
    if (!m_viewPrefs->writing) {
        detach(drainViewPrefs(m_writers.settings, m_viewPrefs), LogArea::seating,
               QStringLiteral("View-Prefs speichern"));
    }
}

void SeatingPlanController::setNameFormat(NameFormat nameFormat)
{
    publish(state().copyWith({.nameFormat = nameFormat}));
    storeViewPrefs();
}

// Shows the new room at once and stores it afterwards. If the write fails, the plan goes back to
// the stored room, provided the controller is still live. Choosing the room already shown writes
// nothing and counts as success.
QCoro::Task<WriteOutcome<>> SeatingPlanController::setRoomSize(QString code)
{
    const std::shared_ptr<SeatingPlanController> self = shared_from_this();
    const SeatingRoom room = SeatingRoom::byPresetCode(code);
    if (room == state().room) {
        co_return WriteOk<>{};
    }
    applyRoom(room);
    const std::shared_ptr<ClassCommands> classes = m_writers.classes;
    WriteOutcome<> outcome = co_await classes->setRoomSize(m_classId, code);
    // The plan shows only a room that is stored.
    if (!isWriteOk(outcome) && ref() != nullptr) {
        applyRoom(storedRoom());
    }
    co_return outcome;
}

// Leaving saves first and then switches. The mode changes whatever the outcome is; seats or
// elements that could not be stored stay dirty for a later save, and the caller learns of it from
// the returned outcome.
QCoro::Task<WriteOutcome<>> SeatingPlanController::toggleEditMode()
{
    const std::shared_ptr<SeatingPlanController> self = shared_from_this();
    const bool wasOn = state().isEditMode;
    WriteOutcome<> outcome = WriteOk<>{};
    if (wasOn) {
        outcome = co_await saveAllPositions();
    }
    publish(state().copyWith({.isEditMode = !wasOn, .selectedElementId = FieldPatch<QString>::clear()}));
    co_return outcome;
}

void SeatingPlanController::selectElement(std::optional<QString> id)
{
    if (id == state().selectedElementId) {
        return;
    }
    publish(state().copyWith({.selectedElementId = id ? FieldPatch<QString>::set(*id) : FieldPatch<QString>::clear()}));
}

// Changes nothing, so it can also serve as a preview during a drag. The overlap is tested at the
// snapped point and not at the raw one, and against other seated desks only: the desk itself,
// pupils without a seat and room elements are left out.
SeatSnap SeatingPlanController::computeSnap(const QString& id, double x, double y) const
{
    const SeatingPlanState& current = state();
    const XyPos point = toXy(current.room.snapAndClamp(x, y, SeatingRoom::deskWidth, SeatingRoom::deskHeight));
    const SeatRect desk{point.x(), point.y(), SeatingRoom::deskWidth, SeatingRoom::deskHeight};
    for (const auto& [otherId, other] : current.localPositions) {
        if (otherId != id && other
            && SeatingRoom::overlapsRects(
                desk, SeatRect{other->x(), other->y(), SeatingRoom::deskWidth, SeatingRoom::deskHeight})) {
            return SeatSnap{point, true};
        }
    }
    return SeatSnap{point, false};
}

// The desk is put there even if it overlaps another; the result only tells the caller so.
bool SeatingPlanController::snapAndUpdatePosition(const QString& id, double x, double y)
{
    const SeatSnap snap = computeSnap(id, x, y);
    commitPosition(id, snap.point);
    return snap.collides;
}

// Takes the point as it is, without snapping or clamping, so callers pass one that is already
// fitted to the room. The seat is shown and marked dirty here, and stored by a later save or on
// disposal.
void SeatingPlanController::commitPosition(const QString& id, XyPos point)
{
    m_dirtySeatIds.insert(id);
    SeatPositionMap positions = state().localPositions;
    positions.insert(id, point);
    publish(state().copyWith({.localPositions = positions}));
}

void SeatingPlanController::removeFromPlan(const QString& id)
{
    m_dirtySeatIds.insert(id);
    SeatPositionMap positions = state().localPositions;
    // The key stays with an empty value. pendingSeatPatches turns that into a clearing patch; with
    // the key removed there would be no patch, and the stored seat would remain.
    positions.insert(id, std::nullopt);
    publish(state().copyWith({.localPositions = positions}));
}

SeatPlacement SeatingPlanController::placeAtNextFreeSlot(const QString& id)
{
    const SeatingPlanState& current = state();
    const std::optional<QPointF> slot =
        current.room.nextFreeSlot(current.boardSide().value_or(WallSide::top), current.occupiedRects(id));
    if (!slot) {
        return RoomFull{};
    }
    commitPosition(id, toXy(*slot));
    return SeatPlaced{toXy(*slot)};
}

// Places in the order given. Each placement is published before the next search, so that search
// already sees the desk as taken. Once a search finds nothing, the rest are counted without
// searching: if five ids meet three free slots, placed is 3, notPlaced is 2 and lastPlaced is the
// third pupil's point.
PlaceAllResult SeatingPlanController::placeAll(const QStringList& ids)
{
    PlaceAllResult result;
    bool full = false;
    for (const QString& id : ids) {
        if (full) {
            ++result.notPlaced;
            continue;
        }
        const SeatPlacement placement = placeAtNextFreeSlot(id);
        if (const auto* placed = std::get_if<SeatPlaced>(&placement)) {
            result.lastPlaced = placed->point;
            ++result.placed;
        } else {
            full = true;
            ++result.notPlaced;
        }
    }
    return result;
}

// Takes the given pupils off the plan and stores that at once, without waiting for the edit mode
// to end. If the write fails, the ids stay dirty and the next save tries to clear the seats again.
QCoro::Task<WriteOutcome<>> SeatingPlanController::resetPlan(QStringList ids)
{
    const std::shared_ptr<SeatingPlanController> self = shared_from_this();
    SeatPositionMap positions = state().localPositions;
    SeatPositions patches;
    for (const QString& id : ids) {
        positions.insert(id, std::nullopt);
        patches.insert(id, FieldPatch<XyPos>::clear());
        // Pending until stored: a pupil list that comes during the write must not bring the seat back.
        m_dirtySeatIds.insert(id);
    }
    publish(state().copyWith({.localPositions = positions}));
    const std::shared_ptr<StudentCommands> students = m_writers.students;
    WriteOutcome<> outcome = co_await students->updateStudentPositions(patches);
    if (isWriteOk(outcome)) {
        for (const QString& id : ids) {
            m_dirtySeatIds.remove(id);
        }
    }
    co_return outcome;
}

// Three cases per id: a shown seat gives a setting patch, a known pupil without a seat gives a
// clearing patch, and an id that is not in the map gives none.
SeatPositions SeatingPlanController::pendingSeatPatches(const QSet<QString>& ids) const
{
    SeatPositions patches;
    for (const QString& id : ids) {
        if (const std::optional<XyPos>* shown = state().localPositions.find(id)) {
            patches.insert(id, *shown ? FieldPatch<XyPos>::set(**shown) : FieldPatch<XyPos>::clear());
        }
    }
    return patches;
}

RoomElementLayoutMap SeatingPlanController::pendingLayout(const QSet<QString>& ids) const
{
    RoomElementLayoutMap layout;
    for (const auto& [id, pos] : state().elementPositions) {
        if (ids.contains(id)) {
            const ElementShape* shape = state().elementShapes.find(id);
            const ElementShape written = shape ? *shape : defaultShape();
            layout.append({id, RoomElementLayout{written.type, written.vertical, pos.x(), pos.y()}});
        }
    }
    return layout;
}

// Seats first, then elements. If the seats fail, the elements are not tried and everything stays
// dirty, so the same call can simply be repeated.
QCoro::Task<WriteOutcome<>> SeatingPlanController::saveAllPositions()
{
    const std::shared_ptr<SeatingPlanController> self = shared_from_this();
    if (!m_dirtySeatIds.isEmpty()) {
        // A copy, because the dirty set can change while the write is waited for. Ids that become
        // dirty meanwhile are not in it and so keep their mark.
        const QSet<QString> snapshot = m_dirtySeatIds;
        const SeatPositions patches = pendingSeatPatches(snapshot);
        if (!patches.isEmpty()) {
            const std::shared_ptr<StudentCommands> students = m_writers.students;
            const WriteOutcome<> outcome = co_await students->updateStudentPositions(patches);
            if (!isWriteOk(outcome)) {
                co_return outcome;
            }
        }
        // A desk moved again while the save ran stays pending with its new place.
        const SeatPositions now = pendingSeatPatches(snapshot);
        for (const QString& id : snapshot) {
            // Compares what was written with what is shown now. A desk saved at (40, 40) and moved
            // to (80, 40) during the write differs and stays dirty; one left alone matches and is
            // cleared.
            if (now.value(id) == patches.value(id)) {
                m_dirtySeatIds.remove(id);
            }
        }
    }
    const WriteOutcome<> elements = co_await saveElementPositions();
    co_return elements;
}

QCoro::Task<WriteOutcome<>> SeatingPlanController::saveElementPositions()
{
    const std::shared_ptr<SeatingPlanController> self = shared_from_this();
    if (m_dirtyElementIds.isEmpty()) {
        co_return WriteOk<>{};
    }
    const QSet<QString> snapshot = m_dirtyElementIds;
    const RoomElementLayoutMap layout = pendingLayout(snapshot);
    const std::shared_ptr<RoomElementCommands> elements = m_writers.elements;
    const WriteOutcome<> outcome = co_await elements->saveElementLayout(layout);
    if (isWriteOk(outcome)) {
        // An element moved or turned again while the save ran stays pending.
        const RoomElementLayoutMap now = pendingLayout(snapshot);
        for (const QString& id : snapshot) {
            const auto written =
                std::find_if(layout.cbegin(), layout.cend(), [&](const auto& e) { return e.first == id; });
            const auto current = std::find_if(now.cbegin(), now.cend(), [&](const auto& e) { return e.first == id; });
            // Same means absent from both layouts, or present in both with equal values. The first
            // half has to hold before the second may read current, which would otherwise be the
            // end iterator for an element deleted during the write.
            const bool same = (written == layout.cend()) == (current == now.cend())
                              && (written == layout.cend() || written->second == current->second);
            if (same) {
                m_dirtyElementIds.remove(id);
            }
        }
    }
    co_return outcome;
}

// Starts the element in the middle of the room, or in the middle of the top edge if it belongs on
// a wall. In a room 1000 wide, an element 200 wide gets x = 400. The shown maps are not changed
// here; the element appears once initElements gets a list that contains it.
QCoro::Task<WriteOutcome<>> SeatingPlanController::addElement(QString kind)
{
    const SeatingRoom room = state().room;
    const ElementSize size = RoomElementType::sizeOf(kind, false);
    const double x = (room.width() - size.width) / 2;
    const double y = RoomElementType::isWallMounted(kind) ? 0.0 : (room.height() - size.depth) / 2;
    const std::shared_ptr<RoomElementCommands> elements = m_writers.elements;
    const WriteOutcome<> outcome = co_await elements->createElement(m_classId, kind, x, y);
    co_return outcome;
}

QCoro::Task<WriteOutcome<>> SeatingPlanController::deleteElement(QString id)
{
    // The mark goes first, so that no later save writes a layout for the deleted element.
    m_dirtyElementIds.remove(id);
    ElementPositionMap positions = state().elementPositions;
    ElementShapeMap shapes = state().elementShapes;
    positions.remove(id);
    shapes.remove(id);
    const bool wasSelected = state().selectedElementId == id;
    // The element vanishes before the write is done. The selection is cleared only if it was this
    // element; the empty patch leaves another selection alone.
    publish(
        state().copyWith({.elementPositions = positions,
                          .elementShapes = shapes,
                          .selectedElementId = wasSelected ? FieldPatch<QString>::clear() : FieldPatch<QString>()}));
    const std::shared_ptr<RoomElementCommands> elements = m_writers.elements;
    const WriteOutcome<> outcome = co_await elements->deleteElement(id);
    co_return outcome;
}

QCoro::Task<WriteOutcome<>> SeatingPlanController::rotateElement(QString id)
{
    const std::shared_ptr<SeatingPlanController> self = shared_from_this();
    const ElementShape* shape = state().elementShapes.find(id);
    const XyPos* shown = state().elementPositions.find(id);
    // An unknown element or one on a wall is left as it is and reported as success. The
    // orientation of a wall element comes from the wall it is snapped to, in snapAndUpdateElement.
    if (shape == nullptr || shown == nullptr || RoomElementType::isWallMounted(shape->type)) {
        co_return WriteOk<>{};
    }
    m_dirtyElementIds.insert(id);
    const ElementShape turned{shape->type, !shape->vertical};
    ElementPositionMap positions = state().elementPositions;
    ElementShapeMap shapes = state().elementShapes;
    // Turning swaps the footprint, so a place that was valid before can now reach beyond the room
    // and is clamped with the turned shape.
    positions.insert(id, clampElement(state().room, *shown, turned));
    shapes.insert(id, turned);
    publish(state().copyWith({.elementPositions = positions, .elementShapes = shapes}));
    // Stores at once, and with it all other elements that are still dirty, not just the turned
    // one.
    const WriteOutcome<> outcome = co_await saveElementPositions();
    co_return outcome;
}

// Moves an element to the fitting place near the point and marks it dirty without storing it.
// Elements on a wall go to a wall, the others snap within the room.
void SeatingPlanController::snapAndUpdateElement(const QString& id, double x, double y)
{
    const ElementShape* known = state().elementShapes.find(id);
    const ElementShape shape = known ? *known : defaultShape();
    m_dirtyElementIds.insert(id);
    ElementPositionMap positions = state().elementPositions;
    SeatingPlanChanges changes;
    if (RoomElementType::isWallMounted(shape.type)) {
        // Asked for in the unturned form, because snapToWall itself decides on the orientation and
        // returns it with the place.
        const ElementSize size = RoomElementType::sizeOf(shape.type, false);
        const WallPlacement placement = state().room.snapToWall(size.width, size.depth, x, y);
        positions.insert(id, XyPos(placement.x, placement.y));
        // The shape map is copied and sent only if the orientation changed. It then goes out in
        // the same state as the position, so the two are never shown apart.
        if (placement.vertical != shape.vertical) {
            ElementShapeMap shapes = state().elementShapes;
            shapes.insert(id, ElementShape{shape.type, placement.vertical});
            changes.elementShapes = shapes;
        }
    } else {
        const QSizeF size = SeatingPlanState::elementSize(shape);
        positions.insert(id, toXy(state().room.snapAndClamp(x, y, size.width(), size.height())));
    }
    changes.elementPositions = positions;
    publish(state().copyWith(changes));
}

// Collects the patches before the marks are cleared, since they are built from those marks. The
// values are handed to the detached write as they are now, so it no longer needs the state; a
// second call finds nothing left and returns.
void SeatingPlanController::storePending()
{
    const SeatPositions seats = pendingSeatPatches(m_dirtySeatIds);
    const RoomElementLayoutMap layout = pendingLayout(m_dirtyElementIds);
    m_dirtySeatIds.clear();
    m_dirtyElementIds.clear();
    if (seats.isEmpty() && layout.isEmpty()) {
        return;
    }
    detach(storeLeftovers(m_writers.students, m_writers.elements, seats, layout), LogArea::seating,
           QStringLiteral("Offene Sitzplanänderungen speichern"));
}

}  // namespace sorvantik
