/*
 * Serves the headers of the matrix to QML as a table of one row. reset replaces the headers and
 * their column keys together, and data reads both by the same column index, so callers pass lists
 * of equal length in the same order. The row key is the same for every header.
 */
#include "app/features/grades/presentation/matrix/matrix_header_model.h"

#include "app/features/grades/presentation/matrix/matrix_cell_ref.h"

namespace sorvantik {

MatrixHeaderModel::MatrixHeaderModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void MatrixHeaderModel::reset(QList<MatrixHeader> headers, QStringList colKeys)
{
    // A model reset makes attached views drop and rebuild their delegates, so unchanged content
    // returns before it.
    if (headers == m_headers && colKeys == m_colKeys) {
        return;
    }
    beginResetModel();
    m_headers = std::move(headers);
    m_colKeys = std::move(colKeys);
    endResetModel();
}

int MatrixHeaderModel::rowCount(const QModelIndex& parent) const
{
    // Table cells have no children, hence 0 below a valid parent; without headers the single row
    // disappears too.
    return parent.isValid() || m_headers.isEmpty() ? 0 : 1;
}

int MatrixHeaderModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant MatrixHeaderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() != 0 || index.column() >= m_headers.size()) {
        return {};
    }
    const MatrixHeader& header = m_headers[index.column()];
    switch (role) {
    case KindRole:
        return header.kind;
    case TextRole:
        return header.text;
    case TooltipRole:
        return header.tooltip;
    case SpokenRole:
        return header.spoken;
    case ToneRole:
        return header.tone;
    case BadgeRole:
        return header.badge;
    case TodayRole:
        return header.today;
    case FocusableRole:
        return header.focusable;
    case RowKeyRole:
        return MatrixRowRef::header().toString();
    case ColKeyRole:
        // value() gives an empty key where the key list is shorter than the headers, while
        // operator[] would be out of range.
        return m_colKeys.value(index.column());
    default:
        return {};
    }
}

QHash<int, QByteArray> MatrixHeaderModel::roleNames() const
{
    // QML delegates bind to these names, and the two keys are called rowRef and colRef there,
    // unlike their enumerators.
    return {{KindRole, "kind"},     {TextRole, "text"},    {TooltipRole, "tooltip"}, {SpokenRole, "spoken"},
            {ToneRole, "tone"},     {BadgeRole, "badge"},  {TodayRole, "today"},     {FocusableRole, "focusable"},
            {RowKeyRole, "rowRef"}, {ColKeyRole, "colRef"}};
}

}  // namespace sorvantik
