/*
 * Answers whether a context still has a screen by finding its item through QObject parents and
 * that item's window through visual parents.
 */
#include "app/core/utils/mounted.h"

#include "app/core/utils/offstage.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace sorvantik {

QQuickItem* contextItemOf(const QObject* context)
{
    for (const QObject* object = context; object != nullptr; object = object->parent()) {
        if (auto* item = qobject_cast<QQuickItem*>(const_cast<QObject*>(object))) {
            return item;
        }
    }
    return nullptr;
}

QQuickWindow* windowOf(const QObject* context)
{
    const QQuickItem* item = contextItemOf(context);
    while (item != nullptr && item->window() == nullptr) {
        const QQuickItem* top = item;
        while (top->parentItem() != nullptr) {
            top = top->parentItem();
        }
        // An Offstage has no window of its own, so the search goes on from its owner; nested ones
        // are climbed in turn.
        item = qobject_cast<const Offstage*>(top) != nullptr ? contextItemOf(top->parent()) : nullptr;
    }
    return item != nullptr ? item->window() : nullptr;
}

bool isMounted(const QObject* context)
{
    // Needed first: a null context has no item either and would otherwise count as mounted.
    if (context == nullptr) {
        return false;
    }
    return contextItemOf(context) == nullptr || windowOf(context) != nullptr;
}

}  // namespace sorvantik
