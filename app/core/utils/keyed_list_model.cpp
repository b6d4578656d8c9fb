#include "app/core/utils/keyed_list_model.h"

#include <algorithm>

namespace sorvantik {

KeyedListModel::KeyedListModel(QList<QByteArray> roleNames, QObject* parent)
    : QAbstractListModel(parent)
    , m_roleNames(std::move(roleNames))
{
}

void KeyedListModel::setKeyedRows(QList<Row> rows)
{
    const bool sameKeys = std::equal(m_rows.begin(), m_rows.end(), rows.begin(), rows.end(),
                                     [](const Row& a, const Row& b) { return a.key == b.key; });
    if (!sameKeys) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QList<int> changed;
        for (qsizetype role = 0; role < m_roleNames.size(); ++role) {
            if (m_rows[i].values.value(role) != rows[i].values.value(role)) {
                changed.append(Qt::UserRole + 1 + int(role));
            }
        }
        if (changed.isEmpty()) {
            continue;
        }
        m_rows[i] = std::move(rows[i]);
        const QModelIndex at = index(int(i));
        Q_EMIT dataChanged(at, at, changed);
    }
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
