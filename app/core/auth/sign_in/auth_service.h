#pragma once

#include "app/core/session/expected_account.h"
#include "app/core/session/login_result.h"
#include "app/core/session/session_source.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace sorvantik {

class AppDatabase;
class AppPrefs;
class AuthApi;
class Container;
class CryptoBootstrapService;
class IKeyManagementService;
class SessionController;
class SessionEstablishmentService;
class SessionTeardown;

// Receives the text of the step an account operation has reached.
using ProgressSetter = std::function<void(const QString&)>;

// What the account operations work with, all from the root container.
struct AuthServicePorts
{
    std::shared_ptr<AuthApi> authApi;
    std::shared_ptr<IKeyManagementService> keys;
    // Opened ahead while a sign-in is typed.
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<AppPrefs> prefs;
    std::shared_ptr<SessionEstablishmentService> establishment;
    std::shared_ptr<SessionTeardown> teardown;
    std::shared_ptr<CryptoBootstrapService> cryptoBootstrap;
    // The open session (for its data key) is asked for when a password changes.
    std::shared_ptr<SessionController> sessions;
    // The device's sync client id, asked for as a sign-in sends it: the start creates it, and a
    // sign-in may be prepared before that.
    std::function<QString()> clientId;
};

// The three account operations that start from a password or the recovery words: signing in,
// resetting the password with the words, and changing the password. One instance, in the root
// container (the session container gets the root's instance).
class AuthService final : public std::enable_shared_from_this<AuthService>
{
public:
    explicit AuthService(AuthServicePorts ports);

    // A sign-in is being typed: the local database opens now, on its own worker (its file judged
    // whole, its schema checked), instead of beside the key derivation once "Einloggen" is pressed,
    // the TLS library sets itself up on another, and the key derivation's working memory is made
    // ready on a third.
    void prepareSignIn();
    QCoro::Task<LoginResult> login(QString email, QString password, ExpectedAccount expected = AnyAccount{},
                                   ProgressSetter onProgress = {}, SessionSource source = SessionSource::passwordLogin);
    // `words` are normalised by the caller (lower case, single spaces).
    QCoro::Task<LoginResult> recoverWithMnemonic(QString email, QString words, QString newPassword);
    // Completes once the server has accepted the new password; the session and the data key stay.
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword, ProgressSetter onProgress = {});

private:
    AuthServicePorts m_ports;
};

}  // namespace sorvantik
