#include "app/shared/widgets/export/export_columns_model.h"

namespace sorvantik {

ExportColumnsModel::ExportColumnsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ExportColumnsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_texts.size());
}

QVariant ExportColumnsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_texts.size()) {
        return {};
    }
    switch (role) {
    case textRole:
        return m_texts[index.row()];
    case numberRole:
        return index.row() + 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> ExportColumnsModel::roleNames() const
{
    return {{textRole, "text"}, {numberRole, "number"}};
}

void ExportColumnsModel::replaceAll(const QStringList& texts)
{
    beginResetModel();
    m_texts = texts;
    endResetModel();
    Q_EMIT countChanged();
}

void ExportColumnsModel::add()
{
    const int row = int(m_texts.size());
    beginInsertRows({}, row, row);
    m_texts.append(QString());
    endInsertRows();
    Q_EMIT countChanged();
}

void ExportColumnsModel::remove(int row)
{
    if (row < 0 || row >= m_texts.size()) {
        return;
    }
    beginRemoveRows({}, row, row);
    m_texts.removeAt(row);
    endRemoveRows();
    // The numbers of the columns after it change.
    if (row < m_texts.size()) {
        Q_EMIT dataChanged(index(row), index(int(m_texts.size()) - 1), {numberRole});
    }
    Q_EMIT countChanged();
}

void ExportColumnsModel::setText(int row, const QString& text)
{
    if (row < 0 || row >= m_texts.size() || m_texts[row] == text) {
        return;
    }
    m_texts[row] = text;
    Q_EMIT dataChanged(index(row), index(row), {textRole});
}

}  // namespace sorvantik
