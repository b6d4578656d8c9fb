#pragma once

#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

class QQuickItem;

namespace sorvantik {

class DialogScopeAttached;

// The busy value of one open dialog. Any item inside the dialog finds it (`DialogScope.busy`
// in QML, `DialogScope::of` in C++); while it is busy every guarded button of the dialog is
// disabled.
class DialogScope : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Jeder Dialog bekommt seinen Bereich von DialogHelper.")
    QML_ATTACHED(sorvantik::DialogScopeAttached)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit DialogScope(QObject* parent = nullptr);

    bool busy() const { return m_busy; }
    void setBusy(bool busy);

    // The scope of the dialog around a context (an item, or an object inside one), or null.
    static DialogScope* of(const QObject* context);
    static DialogScopeAttached* qmlAttachedProperties(QObject* object);

Q_SIGNALS:
    void busyChanged();

private:
    bool m_busy = false;
};

// What an item reads of the dialog around it. The dialog's body names its scope; every item
// below finds it through its parents.
class DialogScopeAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(sorvantik::DialogScope* scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY scopeChanged)
    // Whether a guarded action may start now: outside a dialog always, inside while not busy.
    Q_PROPERTY(bool canAct READ canAct NOTIFY scopeChanged)

public:
    explicit DialogScopeAttached(QObject* owner);

    // The scope named on this item, else the one found above it.
    DialogScope* scope() const;
    void setScope(DialogScope* scope);
    DialogScope* namedScope() const { return m_named; }
    bool busy() const;
    bool canAct() const { return !busy(); }

Q_SIGNALS:
    void scopeChanged();

private:
    void follow();

    QPointer<QObject> m_owner;
    QPointer<DialogScope> m_named;
    mutable QPointer<DialogScope> m_followed;
    QMetaObject::Connection m_busyConnection;
};

}  // namespace sorvantik
