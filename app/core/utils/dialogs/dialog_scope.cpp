/*
 * Lets an item inside a dialog learn whether that dialog is busy. A search climbs from the item
 * until it meets an attached object on which a scope was named. The attached object remembers the
 * result, listens to its busyChanged and passes it on as scopeChanged, the one signal behind its
 * properties. A change made by setBusy therefore reaches the bindings without a new search.
 */
#include "app/core/utils/dialogs/dialog_scope.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace sorvantik {

namespace {

// Items follow their visual parents (a popup's content hangs below the popup's item), other
// objects their owners.
const QObject* upFrom(const QObject* object)
{
    if (const auto* item = qobject_cast<const QQuickItem*>(object)) {
        if (item->parentItem() != nullptr) {
            return item->parentItem();
        }
    }
    return object->parent();
}

}  // namespace

DialogScope::DialogScope(QObject* parent)
    : QObject(parent)
{
}

void DialogScope::setBusy(bool busy)
{
    if (busy == m_busy) {
        return;
    }
    m_busy = busy;
    Q_EMIT busyChanged();
}

DialogScope* DialogScope::of(const QObject* context)
{
    // The context itself is asked first. Passing false creates no attached objects on the way, and
    // only a named scope ends the search, so an item that merely follows one is passed over.
    for (const QObject* object = context; object != nullptr; object = upFrom(object)) {
        const auto* attached =
            qobject_cast<DialogScopeAttached*>(qmlAttachedPropertiesObject<DialogScope>(object, false));
        if (attached != nullptr && attached->namedScope() != nullptr) {
            return attached->namedScope();
        }
    }
    return nullptr;
}

DialogScopeAttached* DialogScope::qmlAttachedProperties(QObject* object)
{
    return new DialogScopeAttached(object);
}

DialogScopeAttached::DialogScopeAttached(QObject* owner)
    : QObject(owner)
    , m_owner(owner)
{
    if (auto* item = qobject_cast<QQuickItem*>(owner)) {
        // A new parent, or an ancestor moved into a dialog's window: look again.
        connect(item, &QQuickItem::parentChanged, this, &DialogScopeAttached::follow);
        connect(item, &QQuickItem::windowChanged, this, &DialogScopeAttached::follow);
    }
    follow();
}

DialogScope* DialogScopeAttached::scope() const
{
    return m_named ? m_named.data() : m_followed.data();
}

void DialogScopeAttached::setScope(DialogScope* scope)
{
    if (scope == m_named) {
        return;
    }
    m_named = scope;
    // After naming null, this falls back to the search through the parents.
    follow();
}

bool DialogScopeAttached::busy() const
{
    const DialogScope* found = scope();
    return found != nullptr && found->busy();
}

void DialogScopeAttached::follow()
{
    DialogScope* found = m_named ? m_named.data() : DialogScope::of(m_owner.data());
    if (found == m_followed && m_busyConnection) {
        return;
    }
    // The former scope is let go first, or its busy changes would still be announced here.
    disconnect(m_busyConnection);
    m_followed = found;
    if (found != nullptr) {
        m_busyConnection = connect(found, &DialogScope::busyChanged, this, &DialogScopeAttached::scopeChanged);
    }
    Q_EMIT scopeChanged();
}

}  // namespace sorvantik
