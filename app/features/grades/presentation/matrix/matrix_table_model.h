#pragma once

#include "app/features/grades/presentation/matrix/matrix_cells.h"
#include "app/features/grades/presentation/matrix/matrix_columns.h"
#include "app/features/grades/presentation/matrix/matrix_student_row.h"
#include "app/features/grades/presentation/matrix/optimistic_tick.h"

#include <QAbstractTableModel>
#include <QHash>
#include <qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace sorvantik {

// The body of the grade matrix: one row per pupil, one column per matrix column. A row's cells
// are computed when the view asks for them; a pupil's change updates that row only.
class MatrixTableModel : public QAbstractTableModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        TextRole,
        SecondTextRole,
        SpokenRole,
        ToneRole,
        GroundRole,
        LateRole,
        HomeworkRole,
        MaterialRole,
        NoteRole,
        CheckedRole,
        FocusableRole,
        RowKeyRole,
        ColKeyRole,
    };

    explicit MatrixTableModel(QObject* parent = nullptr);
    ~MatrixTableModel() override;

    // Replaces rows and columns at once; the rows are owned from here on.
    void reset(std::vector<std::unique_ptr<MatrixStudentRow>> rows, MatrixColumns columns, CalendarDay today);
    // New widths or columns for the same rows.
    void setColumns(MatrixColumns columns, CalendarDay today);
    void setTicks(const QHash<QString, bool>& ticks);

    const MatrixColumns& columns() const { return m_columns; }
    int rowOf(const QString& studentId) const;
    MatrixStudentRow* rowAt(int row) const;
    MatrixCell cellAt(int row, int column) const;
    // The box as shown: the stored tick, or the teacher's while its write is open.
    bool shownTick(const QString& checklistId, const QString& studentId) const;
    OptimisticTick& tickState(const QString& checklistId, const QString& studentId);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A tick changed locally: its cell is drawn again.
    void tickShown(const QString& checklistId, const QString& studentId);

private:
    void rowChanged(MatrixStudentRow* row);
    // Forgets the cell worked out last; every change of rows, columns or ticks calls it.
    void forgetCell() const { m_lastCell.reset(); }

    // The view reads a cell's roles one by one: the cell is worked out once for all of them.
    struct LastCell
    {
        int row;
        int column;
        MatrixCell cell;
    };

    std::vector<std::unique_ptr<MatrixStudentRow>> m_rows;
    MatrixColumns m_columns;
    CalendarDay m_today = CalendarDay::fromEpochDays(0);
    QHash<QString, bool> m_ticks;
    QHash<QString, OptimisticTick> m_tickStates;
    mutable std::optional<LastCell> m_lastCell;
};

}  // namespace sorvantik
