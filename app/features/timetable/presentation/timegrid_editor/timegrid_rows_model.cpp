/*
 * Feeds the form's rows to a view through named roles and turns each new list into the smallest
 * set of model signals. setRows() compares position by position, reports the changed roles, then
 * grows or shrinks the tail, while resetRows() drops that comparison. The stored rows change
 * between the matching begin and end calls, as the view relies on them for its own count.
 */
#include "app/features/timetable/presentation/timegrid_editor/timegrid_rows_model.h"

#include <algorithm>

namespace sorvantik {

int TimegridRowsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant TimegridRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const TimegridRowLook& row = m_rows[index.row()];
    switch (role) {
    case NumberRole:
        return row.number;
    case StartTextRole:
        return row.startText;
    case EndTextRole:
        return row.endText;
    case RevisionRole:
        return row.revision;
    case StartMissingRole:
        return row.startMissing;
    case EndMissingRole:
        return row.endMissing;
    case BreakTextRole:
        return row.breakText;
    case FaultTextRole:
        return row.faultText;
    default:
        return {};
    }
}

QHash<int, QByteArray> TimegridRowsModel::roleNames() const
{
    return {{NumberRole, "number"},       {StartTextRole, "startText"},       {EndTextRole, "endText"},
            {RevisionRole, "revision"},   {StartMissingRole, "startMissing"}, {EndMissingRole, "endMissing"},
            {BreakTextRole, "breakText"}, {FaultTextRole, "faultText"}};
}

void TimegridRowsModel::setRows(const QList<TimegridRowLook>& rows)
{
    const qsizetype common = std::min(rows.size(), m_rows.size());
    // Only positions present in both lists are compared. Going from 8 rows to 6 updates positions
    // 0 to 5 and then removes 6 and 7.
    for (qsizetype i = 0; i < common; ++i) {
        const TimegridRowLook& was = m_rows[i];
        const TimegridRowLook& now = rows[i];
        if (was == now) {
            continue;
        }
        // A field that takes part in the equality needs a line here as well. If it alone differed
        // without one, the list would stay empty, which Qt reads as every role having changed.
        QList<int> roles;
        auto differs = [&roles](bool changed, Role role) {
            if (changed) {
                roles.append(role);
            }
        };
        differs(was.number != now.number, NumberRole);
        differs(was.startText != now.startText, StartTextRole);
        differs(was.endText != now.endText, EndTextRole);
        differs(was.revision != now.revision, RevisionRole);
        differs(was.startMissing != now.startMissing, StartMissingRole);
        differs(was.endMissing != now.endMissing, EndMissingRole);
        differs(was.breakText != now.breakText, BreakTextRole);
        differs(was.faultText != now.faultText, FaultTextRole);
        // `was` refers to this very element, so the roles must be collected before the assignment.
        // The signal comes after it, because views read data() while handling it.
        m_rows[i] = now;
        const QModelIndex at = index(static_cast<int>(i));
        Q_EMIT dataChanged(at, at, roles);
    }
    if (rows.size() > m_rows.size()) {
        // Qt expects the first and last new position, both inclusive: 6 rows growing to 8 announce
        // 6 to 7.
        beginInsertRows({}, static_cast<int>(m_rows.size()), static_cast<int>(rows.size()) - 1);
        m_rows.append(rows.mid(m_rows.size()));
        endInsertRows();
    } else if (rows.size() < m_rows.size()) {
        beginRemoveRows({}, static_cast<int>(rows.size()), static_cast<int>(m_rows.size()) - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
    }
}

void TimegridRowsModel::resetRows(const QList<TimegridRowLook>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

}  // namespace sorvantik
