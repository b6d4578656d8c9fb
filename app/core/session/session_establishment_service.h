#pragma once

#include "app/core/session/expected_account.h"
#include "app/core/session/session_controller.h"
#include "app/core/session/session_source.h"
#include "app/core/session/user_status.h"
#include "packages/injection/provider.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace sorvantik {

class AppPrefs;
class Container;

// The open session and the account status it was opened with.
struct EstablishedSession
{
    SessionContainer container;
    UserStatus status;
};

// Turns an access token and an unlocked data key into an open session: every way into a session
// that starts at the server goes through `establish`. First it settles the device's past: a
// pending teardown journal, stale file deliveries, an earlier installation's keychain, and a
// change of account, which wipes everything of the previous account but the database file.
// One per process, in the root container; reads its collaborators from there.
class SessionEstablishmentService final : public std::enable_shared_from_this<SessionEstablishmentService>
{
public:
    explicit SessionEstablishmentService(Container& root);

    // The key is the session's from here on: nobody else keeps a copy of it in a text.
    QCoro::Task<EstablishedSession> establish(QString token, std::shared_ptr<const SecretBytes> key,
                                              SessionSource source, std::optional<QString> email = std::nullopt,
                                              ExpectedAccount expected = AnyAccount{});
    QCoro::Task<void> adoptIdentity(QString token, std::optional<QString> email, ExpectedAccount expected);

    // Also run at start (on the teardown chain): every keychain item of the app's service goes,
    // made durable, then the flag "earlier_install_pending".
    static QCoro::Task<void> clearEarlierInstall(Container& root);

private:
    QCoro::Task<EstablishedSession> establishSteps(QString token, std::shared_ptr<const SecretBytes> key,
                                                   SessionSource source, bool tokenStoredBefore);
    QCoro::Task<void> wipeForAccountSwitch(std::shared_ptr<AppPrefs> prefs, SignInMark mark);

    Container& m_root;
};

// Root-shared: the one establishment service; the session container receives the same instance.
extern const Provider<std::shared_ptr<SessionEstablishmentService>> sessionEstablishmentProvider;

}  // namespace sorvantik
