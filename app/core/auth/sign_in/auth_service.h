#pragma once

#include "app/core/session/expected_account.h"
#include "app/core/session/login_result.h"
#include "app/core/session/session_source.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace sorvantik {

class Container;

// Receives the text of the step an account operation has reached.
using ProgressSetter = std::function<void(const QString&)>;

// The three account operations that start from a password or the recovery words: signing in,
// resetting the password with the words, and changing the password. Reads its collaborators
// from the container it is built in (the root: the session container gets the root's instance).
class AuthService final : public std::enable_shared_from_this<AuthService>
{
public:
    explicit AuthService(Container& container);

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
    Container& m_container;
};

}  // namespace sorvantik
