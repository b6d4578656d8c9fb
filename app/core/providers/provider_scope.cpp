/*
 * Carries a container pointer in the QML item tree, announces it only when it really changes, and
 * finds the nearest scope by walking upwards.
 */
#include "app/core/providers/provider_scope.h"

namespace sorvantik {

ProviderScope::ProviderScope(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void ProviderScope::setContainer(Container* container)
{
    if (m_container == container) {
        return;
    }
    m_container = container;
    Q_EMIT containerChanged();
}

ProviderScope* ProviderScope::of(QObject* object)
{
    // The object itself is tested first, so a scope finds itself.
    while (object != nullptr) {
        if (auto* scope = qobject_cast<ProviderScope*>(object)) {
            return scope;
        }
        auto* item = qobject_cast<QQuickItem*>(object);
        object = item != nullptr && item->parentItem() != nullptr ? item->parentItem() : object->parent();
    }
    return nullptr;
}

}  // namespace sorvantik
