#pragma once

#include "app/core/presentation/keyboard/grid_focus_scope.h"
#include "app/features/grades/presentation/matrix/grade_matrix_table_model.h"

#include <QPointer>
#include <QQuickItem>
#include <qqmlregistration.h>

namespace sorvantik {

// The grade matrix's own keys around its grid: a digit types the grade of that label into the
// focused cell, Backspace and Delete remove it after a question. Keys the cells and the grid
// focus scope leave unhandled arrive here.
class MatrixKeyboardLayer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sorvantik::GradeMatrixTableModel* table READ table WRITE setTable NOTIFY tableChanged)
    Q_PROPERTY(sorvantik::GridFocusScope* scope READ scope WRITE setScope NOTIFY scopeChanged)

public:
    explicit MatrixKeyboardLayer(QQuickItem* parent = nullptr);

    GradeMatrixTableModel* table() const { return m_table; }
    void setTable(GradeMatrixTableModel* table);
    GridFocusScope* scope() const { return m_scope; }
    void setScope(GridFocusScope* scope);

Q_SIGNALS:
    void tableChanged();
    void scopeChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<GradeMatrixTableModel> m_table;
    QPointer<GridFocusScope> m_scope;
};

}  // namespace sorvantik
