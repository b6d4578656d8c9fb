#include "app/features/students/presentation/student_tile_list_model.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace sorvantik {

namespace {

bool samePupils(const QList<StudentTileRow>& a, const QList<StudentTileRow>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const StudentTileRow& x, const StudentTileRow& y) { return x.id == y.id; });
}

}  // namespace

StudentTileListModel::StudentTileListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void StudentTileListModel::setRows(QList<StudentTileRow> rows)
{
    if (!samePupils(m_rows, rows)) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        StudentTileRow& current = m_rows[i];
        const StudentTileRow& next = rows[i];
        if (current == next) {
            continue;
        }
        QList<int> roles;
        if (current.name != next.name) {
            roles.append(NameRole);
        }
        if (current.initial != next.initial) {
            roles.append(InitialRole);
        }
        if (current.chips != next.chips) {
            roles.append(ChipsRole);
        }
        current = next;
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at, roles);
    }
}

int StudentTileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant StudentTileListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const StudentTileRow& row = m_rows[index.row()];
    switch (role) {
    case StudentIdRole:
        return row.id;
    case NameRole:
        return row.name;
    case InitialRole:
        return row.initial;
    case ChipsRole: {
        QVariantList chips;
        chips.reserve(row.chips.size());
        for (const StudentTileChip& chip : row.chips) {
            chips.append(QVariantMap{{QStringLiteral("id"), chip.id},
                                     {QStringLiteral("label"), chip.label},
                                     {QStringLiteral("ticked"), chip.ticked}});
        }
        return chips;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> StudentTileListModel::roleNames() const
{
    return {{StudentIdRole, "studentId"}, {NameRole, "name"}, {InitialRole, "initial"}, {ChipsRole, "chips"}};
}

}  // namespace sorvantik
