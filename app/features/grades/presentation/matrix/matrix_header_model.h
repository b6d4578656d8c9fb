/*
 * Declares a table model that holds one prepared MatrixHeader per column next to the column's key.
 * Its content changes only through reset, which swaps both lists at once.
 */
#pragma once

#include "app/features/grades/presentation/matrix/matrix_cells.h"

#include <QAbstractTableModel>
#include <QList>
#include <qqmlregistration.h>

namespace sorvantik {

// The pinned header row of the grade matrix: one row, one header per column.
class MatrixHeaderModel : public QAbstractTableModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        // Starts above Qt::UserRole to stay clear of the roles Qt defines itself. The numbers may
        // shift when a role is inserted, since QML goes by the names in roleNames.
        KindRole = Qt::UserRole + 1,
        TextRole,
        TooltipRole,
        SpokenRole,
        ToneRole,
        BadgeRole,
        TodayRole,
        FocusableRole,
        RowKeyRole,
        ColKeyRole,
    };

    explicit MatrixHeaderModel(QObject* parent = nullptr);

    void reset(QList<MatrixHeader> headers, QStringList colKeys);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<MatrixHeader> m_headers;
    QStringList m_colKeys;
};

}  // namespace sorvantik
