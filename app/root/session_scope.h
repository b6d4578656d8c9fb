#pragma once

#include "app/core/providers/provider_scope.h"
#include "app/core/session/session_controller.h"
#include "packages/core/async/stream.h"

#include <QMetaObject>
#include <QPointer>
#include <qqmlregistration.h>

namespace sorvantik {

class Router;

// Whether the page at `location` works in the session container: only while a session is open,
// and never at the routes of signing in and unlocking ("/login", "/lock", "/recovery",
// "/forgot-password", "/crypto-bootstrap", "/web-login") or below them.
bool sessionScopeWraps(const QString& location, bool sessionOpen);

// Places the router's pages under the session container or under the enclosing scope's (root)
// container, by the route shown and the open session; follows the router and the session
// controller. A change that arrives while it is switching waits for the end of the frame.
class SessionScope : public ProviderScope
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SessionScope(QQuickItem* parent = nullptr);
    ~SessionScope() override;

protected:
    void componentComplete() override;

private:
    void followOuter();
    void attach();
    void notified();
    void rebuild();

    QPointer<ProviderScope> m_outer;
    Container* m_root = nullptr;
    QPointer<Router> m_router;
    SessionContainer m_session;
    Subscription m_sessionWatch;
    QMetaObject::Connection m_outerConnection;
    QMetaObject::Connection m_routerConnection;
    bool m_rebuilding = false;
    bool m_pending = false;
};

}  // namespace sorvantik
