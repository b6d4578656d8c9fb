#pragma once

#include "app/core/auth/sign_in/auth_service.h"
#include "app/core/session/login_result.h"
#include "packages/core/async/async_value.h"
#include "packages/injection/notifier.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

class Container;

// What every account screen watches: no result at first, loading while an operation runs, the
// result, or an error whose object is an AuthMessage with the text to show.
using AuthState = AsyncValue<std::optional<LoginResult>>;

// The progress text of a running sign-in; none when idle.
class LoginProgressNotifier final : public Notifier<std::optional<QString>>
{
public:
    std::optional<QString> build(Ref& ref) override;
    void set(std::optional<QString> text);
};

// Runs the account operations for the screens, publishes their progress and result, and turns
// failures into the texts the screens show. Lives in the root container (authControllerProvider).
class AuthController final : public Notifier<AuthState>, public std::enable_shared_from_this<AuthController>
{
public:
    AuthState build(Ref& ref) override;

    QCoro::Task<void> login(QString email, QString password);
    QCoro::Task<void> recover(QString email, QString words, QString newPassword);
    // None on success, else the text to show; the state stays as it is.
    QCoro::Task<std::optional<QString>> changePassword(QString currentPassword, QString newPassword,
                                                       ProgressSetter onProgress = {});
    QCoro::Task<void> completeWebLogin(QString token, QString dekBase64);
    // None on success, else the text to show. A CryptoBootstrapConflictException (the account was
    // set up elsewhere) clears the set-up and is rethrown.
    QCoro::Task<std::optional<QString>> completeCryptoBootstrap();

    // The text of a failure: an AuthMessage's own, anything else logged and shown as `fallback`.
    static QString userText(std::exception_ptr failure, const QString& fallback);

private:
    Container& container() const;
    // Loading, then the operation's result or its failure's text; the progress text ends either way.
    QCoro::Task<void> publish(std::function<QCoro::Task<LoginResult>()> operation, QString fallback);

    Container* m_container = nullptr;
};

}  // namespace sorvantik
