/*
 * Builds the tiles of the pupils without a desk and turns requests to place them into calls on the
 * plan. Setting the class id starts two watches, one on the pupil list and one on the plan state;
 * each stores its latest value and calls refresh, which derives the unplaced pupils and their
 * tiles from both. place and placeAll go through the plan's notifier and answer with a reveal
 * signal, a message or both. They do not touch the tiles themselves, which change when refresh
 * runs again.
 */
#include "app/features/students/presentation/seating/canvas/unplaced_students_pool_model.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/theme/material_icon.h"
#include "app/features/students/providers.h"

namespace sorvantik {

PoolTileRows::PoolTileRows(QObject* parent)
    : KeyedListModel({"studentId", "look", "focusLabel", "accessibleName"}, parent)
{
}

void PoolTileRows::setTiles(const QList<Tile>& tiles)
{
    QList<Row> rows;
    rows.reserve(tiles.size());
    for (const Tile& tile : tiles) {
        // The id serves as the row's key and again as its first value. The values stand in the
        // order of the role names given to the constructor and of the Role enum; keep all three in
        // step.
        rows.append(Row{tile.studentId,
                        {tile.studentId, QVariant::fromValue(tile.look), tile.focusLabel, tile.accessibleName}});
    }
    setKeyedRows(std::move(rows));
}

UnplacedStudentsPoolModel::UnplacedStudentsPoolModel(QObject* parent)
    : ViewModel(parent)
    , m_sources([this] { refresh(); })
{
}

QString UnplacedStudentsPoolModel::placedSomeText(int placed, int left)
{
    return QString::number(placed) + QStringLiteral(" platziert, für ") + QString::number(left)
           + QStringLiteral(" war kein Platz mehr – Raum vergrößern (Ansicht anpassen) oder Tische verschieben.");
}

QList<StudentUIModel> UnplacedStudentsPoolModel::unplacedOf(const QList<StudentUIModel>& students,
                                                            const SeatPositionMap& positions)
{
    QList<StudentUIModel> unplaced;
    for (const StudentUIModel& student : students) {
        const std::optional<XyPos>* point = positions.find(student.student().id);
        // A pupil counts as unplaced in two cases: the plan has no entry for the id, or it has an
        // entry whose point is empty.
        if (point == nullptr || !point->has_value()) {
            unplaced.append(student);
        }
    }
    return unplaced;
}

QString UnplacedStudentsPoolModel::placeAllIcon() const
{
    return iconText(materialIcon<"auto_awesome_mosaic">());
}

void UnplacedStudentsPoolModel::setClassId(const QString& classId)
{
    // The first non-empty id stays for the life of the model. Accepting another would run both
    // watch calls a second time.
    if (classId == m_classId || !m_classId.isEmpty()) {
        return;
    }
    m_classId = classId;
    Q_EMIT classIdChanged();
    watch(studentsForClassProvider(m_classId), [this](const AsyncValue<QList<StudentUIModel>>& value) {
        const QList<StudentUIModel>* students = value.valueOrNull();
        // Without a value the list becomes empty, so the tiles go too.
        m_students = students != nullptr ? *students : QList<StudentUIModel>();
        refresh();
    });
    watch(seatingPlanControllerProvider(m_classId), [this](const SeatingPlanState& state) {
        m_state = state;
        if (Container* current = container()) {
            // Done before refresh, which reads the labels and day data from these sources.
            m_sources.follow(*current, m_classId, state.selectedDate, state.metricToShow);
        }
        refresh();
    });
}

void UnplacedStudentsPoolModel::refresh()
{
    // The pupil list or the sources may report before the plan state does; nothing can be derived
    // until then.
    if (!m_state) {
        return;
    }
    // Has to be read before m_unplaced is replaced, since hasStudents looks at that list. The
    // signal below then fires only on a change between empty and not empty: going from 3 pupils to
    // 2 sends none, going from 1 to 0 does.
    const bool had = hasStudents();
    m_unplaced = unplacedOf(m_students, m_state->localPositions);
    QList<PoolTileRows::Tile> tiles;
    for (const StudentUIModel& student : m_unplaced) {
        const QString& id = student.student().id;
        DeskTileInputs inputs;
        inputs.name = student.name(m_state->nameFormat);
        inputs.metric = m_sources.labelOf(id);
        inputs.day = m_sources.dayOf(id);
        inputs.editMode = true;
        inputs.placed = false;
        inputs.focusMode = m_state->focusMode;
        inputs.metricShown = m_state->metricToShow;
        tiles.append(PoolTileRows::Tile{id, studentDeskLook(inputs), QStringLiteral("Vorrat ") + student.displayName(),
                                        student.displayName() + QStringLiteral(", platzieren")});
    }
    m_tiles.setTiles(tiles);
    if (had != hasStudents()) {
        Q_EMIT hasStudentsChanged();
    }
}

void UnplacedStudentsPoolModel::place(const QString& studentId)
{
    Container* current = container();
    if (current == nullptr || m_classId.isEmpty()) {
        return;
    }
    const auto plan = current->notifier(seatingPlanControllerProvider(m_classId));
    const SeatPlacement placement = plan->placeAtNextFreeSlot(studentId);
    // Any result other than SeatPlaced is reported as a full room.
    if (const auto* placed = std::get_if<SeatPlaced>(&placement)) {
        Q_EMIT reveal(placed->point.x(), placed->point.y());
    } else {
        SnackbarHelper::showInfo(roomFullText);
    }
}

void UnplacedStudentsPoolModel::placeAll()
{
    Container* current = container();
    if (current == nullptr || m_classId.isEmpty()) {
        return;
    }
    QStringList ids;
    // The ids are copied out in list order first, so a refresh that replaces m_unplaced during
    // placeAll cannot disturb the request.
    for (const StudentUIModel& student : m_unplaced) {
        ids.append(student.student().id);
    }
    const auto plan = current->notifier(seatingPlanControllerProvider(m_classId));
    const PlaceAllResult result = plan->placeAll(ids);
    // A partial success gives both a message and a reveal: with 3 placed and 2 left over the text
    // names both numbers, and the canvas goes to the last desk placed. With none placed the plain
    // room-full text is shown.
    if (result.notPlaced > 0) {
        SnackbarHelper::showInfo(result.placed > 0 ? placedSomeText(result.placed, result.notPlaced) : roomFullText);
    }
    if (result.lastPlaced) {
        Q_EMIT reveal(result.lastPlaced->x(), result.lastPlaced->y());
    }
}

}  // namespace sorvantik
