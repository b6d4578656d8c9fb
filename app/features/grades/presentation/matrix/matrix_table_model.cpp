/*
 * Serves a grid of pupils by matrix columns to a view and works out each cell on request from the
 * pupil's row, the column, the day and the tick. Ticks come from two maps: the stored values,
 * handed in as a whole, and the optimistic states created through tickState, which take precedence
 * where they exist. The roles of a cell are read from one cached cell, so a change to rows,
 * columns or ticks has to drop that cache before the view is told. Changes of structure go through
 * a model reset, while tick and pupil changes emit dataChanged for the cells concerned.
 */
#include "app/features/grades/presentation/matrix/matrix_table_model.h"

#include "app/features/grades/presentation/matrix/matrix_cell_ref.h"

#include <utility>

namespace sorvantik {

namespace {

// Both tick maps use this key, so the stored value and the optimistic state of a box are found
// under the same string: checklist "a" and pupil "b" give "a:b". The map handed to setTicks must
// be keyed the same way.
QString tickKey(const QString& checklistId, const QString& studentId)
{
    return checklistId + u':' + studentId;
}

}  // namespace

MatrixTableModel::MatrixTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

MatrixTableModel::~MatrixTableModel() = default;

void MatrixTableModel::reset(std::vector<std::unique_ptr<MatrixStudentRow>> rows, MatrixColumns columns,
                             CalendarDay today)
{
    beginResetModel();
    // The cache is matched by row and column number alone, so a cell left from the old rows would
    // be served for the new ones.
    forgetCell();
    // The assignment destroys the previous rows, so pointers taken from rowAt before this call
    // must not be used afterwards.
    m_rows = std::move(rows);
    m_columns = std::move(columns);
    m_today = today;
    for (const auto& row : m_rows) {
        MatrixStudentRow* raw = row.get();
        // Qt drops the connection when the row is destroyed, so rows replaced by a later reset
        // need no disconnect.
        connect(raw, &MatrixStudentRow::changed, this, [this, raw] { rowChanged(raw); });
    }
    endResetModel();
}

void MatrixTableModel::setColumns(MatrixColumns columns, CalendarDay today)
{
    // The day flows into the cells through cellAt, so a new day forces a reset even when the
    // columns are the same.
    if (columns.sameColumns(m_columns) && today == m_today) {
        // Only the widths changed: the cells stay.
        forgetCell();
        m_columns = std::move(columns);
        return;
    }
    beginResetModel();
    forgetCell();
    m_columns = std::move(columns);
    m_today = today;
    endResetModel();
}

// Replaces the whole stored map, then walks the checklist columns and signals only the boxes whose
// shown value really changed.
void MatrixTableModel::setTicks(const QHash<QString, bool>& ticks)
{
    forgetCell();
    const QHash<QString, bool> before = std::exchange(m_ticks, ticks);
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].kind() != MatrixColumnKind::checklist) {
            continue;
        }
        const QString checklistId = m_columns[c].checklist().id;
        for (int r = 0; r < int(m_rows.size()); ++r) {
            const QString key = tickKey(checklistId, m_rows[r]->student().student().id);
            const bool stored = m_ticks.value(key, false);
            bool shownBefore = before.value(key, false);
            if (auto found = m_tickStates.find(key); found != m_tickStates.end()) {
                // Has to be read before setStored, which may change it. With false stored and a
                // local true still being written, a delivered true leaves the box at true before
                // and after, so nothing is emitted.
                shownBefore = found->shown();
                found->setStored(stored);
            }
            if (shownTick(checklistId, m_rows[r]->student().student().id) != shownBefore) {
                Q_EMIT dataChanged(index(r, c), index(r, c), {CheckedRole});
            }
        }
    }
}

int MatrixTableModel::rowOf(const QString& studentId) const
{
    for (int r = 0; r < int(m_rows.size()); ++r) {
        if (m_rows[r]->student().student().id == studentId) {
            return r;
        }
    }
    return -1;
}

MatrixStudentRow* MatrixTableModel::rowAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[row].get() : nullptr;
}

bool MatrixTableModel::shownTick(const QString& checklistId, const QString& studentId) const
{
    const QString key = tickKey(checklistId, studentId);
    if (const auto found = m_tickStates.constFind(key); found != m_tickStates.cend()) {
        return found->shown();
    }
    return m_ticks.value(key, false);
}

// Inserting another state can move the entries of the hash, so the returned reference must be used
// at once and not kept across a further call.
OptimisticTick& MatrixTableModel::tickState(const QString& checklistId, const QString& studentId)
{
    // The caller changes the tick through the reference.
    forgetCell();
    const QString key = tickKey(checklistId, studentId);
    auto found = m_tickStates.find(key);
    if (found == m_tickStates.end()) {
        found = m_tickStates.insert(key, OptimisticTick());
        // A fresh state assumes false is stored; without this seed a failed write on a ticked box
        // would fall back to unticked.
        found->setStored(m_ticks.value(key, false));
    }
    return *found;
}

// Follows a change made through the reference from tickState, which signals nothing itself. A
// pupil or checklist that is not in the table is ignored.
void MatrixTableModel::tickShown(const QString& checklistId, const QString& studentId)
{
    forgetCell();
    const int r = rowOf(studentId);
    // The checklist carries nothing but its id here, so the lookup relies on columns being matched
    // by id.
    const int c = m_columns.indexOf(MatrixColumn::checklist(ChecklistEntity{.id = checklistId}));
    if (r >= 0 && c >= 0) {
        Q_EMIT dataChanged(index(r, c), index(r, c), {CheckedRole});
    }
}

// Indexes without a bounds check, unlike rowAt: the caller must pass a row and column that exist,
// as data does.
MatrixCell MatrixTableModel::cellAt(int row, int column) const
{
    const MatrixStudentRow* student = m_rows[row].get();
    const MatrixColumn& col = m_columns[column];
    const bool ticked =
        col.kind() == MatrixColumnKind::checklist && shownTick(col.checklist().id, student->student().student().id);
    return MatrixCells::body(col, student->model(), student->student().displayName(), m_today, ticked,
                             student->resultError());
}

int MatrixTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MatrixTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant MatrixTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || index.column() >= m_columns.size()) {
        return {};
    }
    // The two key roles are answered before the cache is consulted, so asking for them works out
    // no cell.
    if (role == RowKeyRole) {
        return MatrixRowRef::student(m_rows[index.row()]->student().student().id).toString();
    }
    if (role == ColKeyRole) {
        return MatrixColRef::data(m_columns[index.column()]).toString();
    }
    // Only one cell is kept: reading a different cell replaces it, and coming back computes it
    // again.
    if (!m_lastCell || m_lastCell->row != index.row() || m_lastCell->column != index.column()) {
        m_lastCell = LastCell{index.row(), index.column(), cellAt(index.row(), index.column())};
    }
    const MatrixCell& cell = m_lastCell->cell;
    switch (role) {
    case KindRole:
        return cell.kind;
    case TextRole:
        return cell.text;
    case SecondTextRole:
        return cell.secondText;
    case SpokenRole:
        return cell.spoken;
    case ToneRole:
        return cell.tone;
    case GroundRole:
        return cell.ground;
    case LateRole:
        return cell.late;
    case HomeworkRole:
        return cell.homework;
    case MaterialRole:
        return cell.material;
    case NoteRole:
        return cell.note;
    case CheckedRole:
        return cell.checked;
    case FocusableRole:
        return cell.focusable;
    default:
        return {};
    }
}

QHash<int, QByteArray> MatrixTableModel::roleNames() const
{
    return {{KindRole, "kind"},     {TextRole, "text"},         {SecondTextRole, "secondText"},
            {SpokenRole, "spoken"}, {ToneRole, "tone"},         {GroundRole, "ground"},
            {LateRole, "late"},     {HomeworkRole, "homework"}, {MaterialRole, "material"},
            {NoteRole, "note"},     {CheckedRole, "checked"},   {FocusableRole, "focusable"},
            {RowKeyRole, "rowRef"}, {ColKeyRole, "colRef"}};
}

void MatrixTableModel::rowChanged(MatrixStudentRow* row)
{
    for (int r = 0; r < int(m_rows.size()); ++r) {
        if (m_rows[r].get() == row) {
            forgetCell();
            // Without columns the right end would be column -1, which gives an invalid index.
            if (!m_columns.isEmpty()) {
                // Leaving out the role list tells the view that all roles of these cells may have
                // changed.
                Q_EMIT dataChanged(index(r, 0), index(r, m_columns.size() - 1));
            }
            return;
        }
    }
}

}  // namespace sorvantik
