/*
 * Serves the pupils as a table of one column, working out each role from the stored pupil when a
 * view asks for it. The list changes in reset alone, which replaces it as a whole.
 */
#include "app/features/grades/presentation/matrix/matrix_name_model.h"

#include "app/features/grades/presentation/matrix/matrix_cell_ref.h"

namespace sorvantik {

MatrixNameModel::MatrixNameModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void MatrixNameModel::reset(QList<StudentUIModel> students)
{
    // The list must change between the begin and end calls, or views would keep indexes into the
    // old rows.
    beginResetModel();
    m_students = std::move(students);
    endResetModel();
}

int MatrixNameModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_students.size());
}

int MatrixNameModel::columnCount(const QModelIndex& parent) const
{
    // Without pupils the column goes too, leaving a table of 0 by 0.
    return parent.isValid() || m_students.isEmpty() ? 0 : 1;
}

QVariant MatrixNameModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_students.size()) {
        return {};
    }
    const StudentUIModel& student = m_students[index.row()];
    switch (role) {
    case NameRole:
        return student.displayName();
    case SpokenRole:
        return student.displayName() + QStringLiteral(", Akte öffnen");
    case StudentIdRole:
        return student.student().id;
    case RowKeyRole:
        // Built from the id, not the row number, so it stays with the pupil when the order
        // changes.
        return MatrixRowRef::student(student.student().id).toString();
    case ColKeyRole:
        return MatrixColRef::name().toString();
    default:
        return {};
    }
}

QHash<int, QByteArray> MatrixNameModel::roleNames() const
{
    return {{NameRole, "name"},
            {SpokenRole, "spoken"},
            {StudentIdRole, "studentId"},
            {RowKeyRole, "rowRef"},
            {ColKeyRole, "colRef"}};
}

}  // namespace sorvantik
