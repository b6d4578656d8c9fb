/*
 * Passes the router's top-level stack to the root view and signals a change only when the provider
 * delivers a different router.
 */
#include "app/core/router/router_view_model.h"

#include "app/core/router/router_providers.h"

namespace sorvantik {

RouterViewModel::RouterViewModel(QObject* parent)
    : ViewModel(parent)
{
    watch(routerProvider, [this](const std::shared_ptr<Router>& router) {
        if (router != m_router) {
            m_router = router;
            Q_EMIT stackChanged();
        }
    });
}

}  // namespace sorvantik
