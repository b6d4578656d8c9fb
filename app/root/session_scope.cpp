/*
 * Decides which container the router's pages work in and switches it when the route or the session
 * changes. componentComplete() finds the enclosing scope, followOuter() connects to it, and
 * attach() takes its container and subscribes to the session controller and router found there.
 * Their signals meet in notified(), which calls rebuild() at once or after the frame; rebuild()
 * reads the current session and location afresh, so a delayed call works with the latest state.
 */
#include "app/root/session_scope.h"

#include "app/core/router/router_providers.h"
#include "app/core/session/session_providers.h"
#include "packages/injection/container.h"

#include <QStringList>
#include <QUrl>

namespace sorvantik {

bool sessionScopeWraps(const QString& location, bool sessionOpen)
{
    static const QStringList kOutside{QStringLiteral("/login"),
                                      QStringLiteral("/lock"),
                                      QStringLiteral("/recovery"),
                                      QStringLiteral("/forgot-password"),
                                      QStringLiteral("/crypto-bootstrap"),
                                      QStringLiteral("/web-login")};
    if (!sessionOpen) {
        return false;
    }
    const QString path = QUrl(location).path();
    for (const QString& route : kOutside) {
        // The added slash limits the match to whole path segments: "/login/help" lies outside the
        // session, "/login-help" does not. Query and fragment were dropped above, so "/login?x=1"
        // counts as "/login".
        if (path == route || path.startsWith(route + u'/')) {
            return false;
        }
    }
    return true;
}

SessionScope::SessionScope(QQuickItem* parent)
    : ProviderScope(parent)
{
}

SessionScope::~SessionScope()
{
    disconnect(m_outerConnection);
    disconnect(m_routerConnection);
}

void SessionScope::componentComplete()
{
    ProviderScope::componentComplete();
    m_outer = ProviderScope::of(parentItem() != nullptr ? static_cast<QObject*>(parentItem()) : parent());
    followOuter();
}

void SessionScope::followOuter()
{
    disconnect(m_outerConnection);
    if (m_outer) {
        m_outerConnection = connect(m_outer, &ProviderScope::containerChanged, this, &SessionScope::attach);
    }
    attach();
}

void SessionScope::attach()
{
    // The old watch and connection go first, since they belong to the previous container. With no
    // outer container, or a disposed one, none are made and rebuild() finds no session.
    m_sessionWatch = Subscription();
    disconnect(m_routerConnection);
    m_router.clear();
    m_root = m_outer ? m_outer->container() : nullptr;
    if (m_root != nullptr && !m_root->isDisposed()) {
        m_sessionWatch = m_root->listen(sessionControllerProvider,
                                        [this](const SessionContainer*, const SessionContainer&) { notified(); });
        m_router = m_root->read(routerProvider).get();
        m_routerConnection = connect(m_router, &Router::navigated, this, &SessionScope::notified);
    }
    rebuild();
}

void SessionScope::notified()
{
    if (!m_rebuilding) {
        rebuild();
        return;
    }
    // One waiting call is enough for several changes, because rebuild() reads the state only when
    // it runs.
    if (m_pending || m_root == nullptr) {
        return;
    }
    m_pending = true;
    m_root->read(frameSchedulerProvider)->afterFrame(this, [this] {
        m_pending = false;
        rebuild();
    });
}

void SessionScope::rebuild()
{
    // Set while the container is switched: a notification arriving from within setContainer() is
    // then postponed by notified() instead of re-entering this method.
    m_rebuilding = true;
    SessionContainer session;
    if (m_root != nullptr && !m_root->isDisposed()) {
        session = m_root->read(sessionControllerProvider);
    }
    const QString location = m_router ? m_router->location() : QString();
    // Kept while it is this scope's container; the controller disposes it after the frame.
    m_session = sessionScopeWraps(location, session != nullptr) ? session : nullptr;
    setContainer(m_session ? m_session.get() : m_root);
    m_rebuilding = false;
}

}  // namespace sorvantik
