#include "app/core/utils/mounted.h"

#include <QQuickItem>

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

bool isMounted(const QObject* context)
{
    if (context == nullptr) {
        return false;
    }
    const QQuickItem* item = contextItemOf(context);
    return item == nullptr || item->window() != nullptr;
}

}  // namespace sorvantik
