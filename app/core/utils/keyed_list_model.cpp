/*
 * Serves rows to QML and turns a new list into the smallest announcement its setter allows. Both
 * setters hand rows that stay to updateRow, which compares them role by role. Each change of
 * structure sits between its begin and end call, as attached views require. Role numbers and value
 * positions differ by Qt::UserRole + 1 throughout.
 */
#include "app/core/utils/keyed_list_model.h"

#include <QSet>

#include <algorithm>

namespace sorvantik {

KeyedListModel::KeyedListModel(QList<QByteArray> roleNames, QObject* parent)
    : QAbstractListModel(parent)
    , m_roleNames(std::move(roleNames))
{
}

void KeyedListModel::setKeyedRows(QList<Row> rows)
{
    // Both ends are passed, so lists of different length count as different keys. Two empty lists
    // are equal and announce nothing.
    const bool sameKeys = std::equal(m_rows.begin(), m_rows.end(), rows.begin(), rows.end(),
                                     [](const Row& a, const Row& b) { return a.key == b.key; });
    if (!sameKeys) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        updateRow(i, std::move(rows[i]));
    }
}

void KeyedListModel::mergeKeyedRows(QList<Row> rows)
{
    QSet<QString> kept;
    for (const Row& row : rows) {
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
    // Walk the new order: a kept row moves up to its place and takes its values, a new one is inserted.
    for (qsizetype target = 0; target < rows.size(); ++target) {
        // The places before target are settled, so the search starts there and a match can only
        // lie at target or below it.
        const auto found = std::find_if(m_rows.cbegin() + target, m_rows.cend(),
                                        [&](const Row& row) { return row.key == rows.at(target).key; });
        if (found == m_rows.cend()) {
            beginInsertRows({}, int(target), int(target));
            m_rows.insert(target, std::move(rows[target]));
            endInsertRows();
            continue;
        }
        const qsizetype at = found - m_rows.cbegin();
        if (at != target) {
            // Rows only move up, so target is the final place as well as the destination Qt
            // expects. From a, b, c to c, a, d: b is removed, c moves from 1 to 0, a already
            // stands at 1, and d is inserted at 2.
            beginMoveRows({}, int(at), int(at), {}, int(target));
            m_rows.move(at, target);
            endMoveRows();
        }
        updateRow(target, std::move(rows[target]));
    }
}

void KeyedListModel::updateRow(qsizetype i, Row row)
{
    QList<int> changed;
    for (qsizetype role = 0; role < m_roleNames.size(); ++role) {
        // A value missing from a shorter row reads as an invalid QVariant instead of failing.
        if (m_rows[i].values.value(role) != row.values.value(role)) {
            changed.append(Qt::UserRole + 1 + int(role));
        }
    }
    if (changed.isEmpty()) {
        return;
    }
    // Stored before the signal, since views read the new values back through data.
    m_rows[i] = std::move(row);
    const QModelIndex at = index(int(i));
    Q_EMIT dataChanged(at, at, changed);
}

int KeyedListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    // The first role, 257, reads value 0. A built-in role such as Qt::DisplayRole gives a negative
    // position and so an invalid QVariant.
    return m_rows[index.row()].values.value(role - Qt::UserRole - 1);
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype role = 0; role < m_roleNames.size(); ++role) {
        names.insert(Qt::UserRole + 1 + int(role), m_roleNames[role]);
    }
    return names;
}

}  // namespace sorvantik
