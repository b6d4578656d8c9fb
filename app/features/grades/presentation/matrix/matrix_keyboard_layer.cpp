/*
 * Turns key presses that reach the matrix into grade commands on the table model. The model's
 * bindings translate the key into an intent, the focus scope supplies the cell, and the model
 * carries the change out.
 */
#include "app/features/grades/presentation/matrix/matrix_keyboard_layer.h"

#include <QKeyEvent>

namespace sorvantik {

MatrixKeyboardLayer::MatrixKeyboardLayer(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
}

void MatrixKeyboardLayer::setTable(GradeMatrixTableModel* table)
{
    if (m_table != table) {
        m_table = table;
        Q_EMIT tableChanged();
    }
}

void MatrixKeyboardLayer::setScope(GridFocusScope* scope)
{
    if (m_scope != scope) {
        m_scope = scope;
        Q_EMIT scopeChanged();
    }
}

void MatrixKeyboardLayer::keyPressEvent(QKeyEvent* event)
{
    if (!m_table || !m_scope) {
        // The base implementation ignores the event, so it travels on to the parent item. This
        // also covers a table or scope already destroyed, as the QPointer is then null.
        QQuickItem::keyPressEvent(event);
        return;
    }
    const std::optional<ShortcutIntent> intent = m_table->keyBindings().dispatch(*event);
    const std::optional<GridCellKey> current = m_scope->current();
    if (!intent || !current) {
        QQuickItem::keyPressEvent(event);
        return;
    }
    if (const auto* select = std::get_if<SelectGradeIntent>(&*intent)) {
        event->accept();
        m_table->typeGrade(*current, select->label);
    } else if (std::holds_alternative<DeleteGradeIntent>(*intent)) {
        event->accept();
        m_table->deleteGrade(*current);
    } else {
        QQuickItem::keyPressEvent(event);
    }
}

}  // namespace sorvantik
