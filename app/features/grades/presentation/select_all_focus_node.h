#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <qqmlregistration.h>

namespace sorvantik {

// Selects a text field's whole text whenever it gains the focus, so typing replaces it. The
// selection waits for the task after the focus change (a click would otherwise place the cursor
// over it) and happens only if the field still has the focus then.
class SelectAllFocusNode : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* field READ field WRITE setField NOTIFY fieldChanged)

public:
    explicit SelectAllFocusNode(QObject* parent = nullptr);

    QQuickItem* field() const { return m_field; }
    void setField(QQuickItem* field);

Q_SIGNALS:
    void fieldChanged();

private:
    void focusChanged();

    QPointer<QQuickItem> m_field;
    QMetaObject::Connection m_connection;
};

}  // namespace sorvantik
