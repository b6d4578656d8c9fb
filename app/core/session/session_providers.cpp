/*
 * Defines the providers around the session controller and the adapter that tells the router about
 * it. The root container holds the controller. The sign-in mark's builder just throws, so its
 * value has to come from an override when a session container is built. The session's life is
 * built on that mark and on the teardown service, whose state it looks up again at each check.
 * `sessionControllerBindings` ties the closer and presence ports to the container that reads them.
 */
#include "app/core/session/session_providers.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/teardown/teardown_providers.h"
#include "packages/injection/provider_kinds.h"

namespace sorvantik {

namespace {

// What the redirect reads of the session: open or not, and whether its teardown has begun.
class ControllerPresence final : public ISessionPresence
{
public:
    explicit ControllerPresence(Container& root)
        : m_root(root)
    {
    }
    // Asks the notifier at each call instead of keeping a container, so the answer follows
    // openings and closings.
    bool sessionOpen() const override { return m_root.notifier(sessionControllerProvider)->openContainer() != nullptr; }
    bool teardownBegun() const override { return m_root.read(sessionTeardownServiceProvider)->handled(); }

private:
    Container& m_root;
};

}  // namespace

const NotifierProvider<SessionController> sessionControllerProvider(QStringLiteral("sessionControllerProvider"), [] {
    return std::make_shared<SessionController>();
});

const Provider<std::function<std::vector<Override>()>>
    featureSessionBindingsProvider(QStringLiteral("featureSessionBindingsProvider"), [](Ref&) {
        return std::function<std::vector<Override>()>([] { return std::vector<Override>(); });
    });

const Provider<SignInMark>
    sessionSignInMarkProvider(QStringLiteral("sessionSignInMarkProvider"), [](Ref&) -> SignInMark {
        // A read without the override surfaces as a ProviderException ending in this text, which a
        // test compares word for word.
        throw StateError(QStringLiteral("sessionSignInMarkProvider wird beim Bau des "
                                        "Session-Containers eingesetzt "
                                        "(_buildSessionContainer), nie nachgeschlagen."));
    });

// Declared with the other services' providers; its build belongs to the session.
const Provider<std::shared_ptr<SessionLife>> sessionLifeProvider =
    sessionOnly<std::shared_ptr<SessionLife>>(QStringLiteral("sessionLifeProvider"), [](Ref& ref) {
        const SignInMark mark = ref.watch(sessionSignInMarkProvider);
        // Held weakly, so that a life still referenced somewhere does not keep the teardown
        // service alive.
        const std::weak_ptr<SessionTeardown> teardown = ref.watch(sessionTeardownServiceProvider);
        auto life = std::make_shared<SessionLife>([teardown, mark] {
            const auto current = teardown.lock();
            // True means dead. After a second sign-in `currentMark()` differs from the captured
            // mark, so the older session's life ends although nothing touched it.
            return !current || current->currentMark() != mark || current->handled();
        });
        // A disposed container's life is dead even while its sign-in goes on.
        ref.onDispose([life] { life->end(); });
        return life;
    });

std::vector<Override> sessionControllerBindings()
{
    return {
        sessionCloserProvider.overrideWith([](Ref& ref) -> std::shared_ptr<ISessionCloser> {
            return ref.container().notifier(sessionControllerProvider);
        }),
        sessionPresenceProvider.overrideWith([](Ref& ref) -> std::shared_ptr<ISessionPresence> {
            return std::make_shared<ControllerPresence>(ref.container());
        }),
    };
}

}  // namespace sorvantik
