/*
 * Selects the whole content of the watched field each time it gains active focus.
 */
#include "app/features/grades/presentation/select_all_focus_node.h"

#include <QTimer>

namespace sorvantik {

SelectAllFocusNode::SelectAllFocusNode(QObject* parent)
    : QObject(parent)
{
}

void SelectAllFocusNode::setField(QQuickItem* field)
{
    if (m_field == field) {
        return;
    }
    QObject::disconnect(m_connection);
    m_field = field;
    if (m_field) {
        m_connection = connect(m_field, &QQuickItem::activeFocusChanged, this, &SelectAllFocusNode::focusChanged);
        // A field that already has focus sends no change signal for it, so it is handled here.
        if (m_field->hasActiveFocus()) {
            focusChanged();
        }
    }
    Q_EMIT fieldChanged();
}

void SelectAllFocusNode::focusChanged()
{
    if (!m_field || !m_field->hasActiveFocus()) {
        return;
    }
    // Runs after the current event, whose handling could otherwise clear the selection, for
    // example a click placing the cursor. Focus may have moved by then, hence the second check.
    QTimer::singleShot(0, this, [this] {
        if (m_field && m_field->hasActiveFocus()) {
            QMetaObject::invokeMethod(m_field, "selectAll");
        }
    });
}

}  // namespace sorvantik
