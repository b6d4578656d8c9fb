/*
 * Holds keyed rows for a view and brings them to each new list through separate remove, insert,
 * move and change signals instead of a model reset. setRows() first drops the rows whose key is
 * gone, then walks the new order and settles one position after another.
 */
#include "app/features/timetable/presentation/keyed_rows_model.h"

#include <QSet>

namespace sorvantik {

KeyedRowsModel::KeyedRowsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int KeyedRowsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const KeyedRow& row = m_rows.at(index.row());
    if (role == rowRole) {
        return row.values;
    }
    if (role == keyRole) {
        return row.key;
    }
    return {};
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const
{
    return {{rowRole, "row"}, {keyRole, "key"}};
}

void KeyedRowsModel::setRows(const QList<KeyedRow>& rows)
{
    const int before = count();
    QSet<QString> kept;
    for (const KeyedRow& row : rows) {
        kept.insert(row.key);
    }
    // Rows that went, from the back so the indexes stay true.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (!kept.contains(m_rows.at(i).key)) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Walk the new order: a kept row moves to its place and takes its values, a new one is inserted.
    for (qsizetype target = 0; target < rows.size(); ++target) {
        const KeyedRow& wanted = rows.at(target);
        qsizetype at = -1;
        // Positions before target are settled, so the search starts there. From A, B, C to C, A,
        // D: B is removed, C moves from 1 to 0, A stays, D is inserted at 2.
        for (qsizetype i = target; i < m_rows.size(); ++i) {
            if (m_rows.at(i).key == wanted.key) {
                at = i;
                break;
            }
        }
        if (at < 0) {
            beginInsertRows({}, int(target), int(target));
            m_rows.insert(target, wanted);
            endInsertRows();
            continue;
        }
        if (at != target) {
            // Rows only move towards the front here, so the destination is target itself, without
            // the extra one Qt expects for moves down.
            beginMoveRows({}, int(at), int(at), {}, int(target));
            m_rows.move(at, target);
            endMoveRows();
        }
        if (m_rows.at(target).values != wanted.values) {
            m_rows[target].values = wanted.values;
            const QModelIndex changed = index(int(target));
            Q_EMIT dataChanged(changed, changed, {rowRole});
        }
    }
    // Compared once at the end, so swapping one row for another emits nothing.
    if (count() != before) {
        Q_EMIT countChanged();
    }
}

}  // namespace sorvantik
