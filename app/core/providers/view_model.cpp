#include "app/core/providers/view_model.h"

#include "app/core/observability/last_chance.h"

#include <QLoggingCategory>

namespace sorvantik {

Q_LOGGING_CATEGORY(viewModelCategory, "sorvantik.viewmodel")

ViewModel::ViewModel(QObject* parent)
    : QObject(parent)
{
}

void ViewModel::setScope(ProviderScope* scope)
{
    m_scopeSetExplicitly = true;
    if (m_scope == scope) {
        return;
    }
    m_scope = scope;
    follow();
    Q_EMIT scopeChanged();
}

void ViewModel::componentComplete()
{
    if (m_scopeSetExplicitly) {
        return;
    }
    ProviderScope* found = ProviderScope::of(parent());
    if (found == nullptr) {
        // A screen without a scope would show nothing and never say why; the test main fails on this.
        qCCritical(viewModelCategory, "%s ohne ProviderScope: er beobachtet keine Provider", metaObject()->className());
    }
    if (found != m_scope) {
        m_scope = found;
        follow();
        Q_EMIT scopeChanged();
    }
}

void ViewModel::follow()
{
    disconnect(m_containerConnection);
    if (m_scope) {
        m_containerConnection =
            connect(m_scope, &ProviderScope::containerChanged, this, [this] { runGuarded([this] { subscribe(); }); });
    }
    subscribe();
}

void ViewModel::subscribe()
{
    // The old container's subscriptions end before the new container's values arrive.
    m_subscriptions.clear();
    if (Container* current = container(); current != nullptr && !current->isDisposed()) {
        for (const auto& watchIn : m_watches) {
            m_subscriptions.push_back(watchIn(*current));
        }
    }
}

}  // namespace sorvantik
