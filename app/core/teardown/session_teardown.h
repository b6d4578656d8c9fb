#pragma once

#include "app/core/network/sign_in_port.h"
#include "packages/core/login_reason.h"
#include "packages/core/async/serial_queue.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace sorvantik {

class Container;

// Holds the current sign-in (its mark, whether it is being or has been torn down) and ends it
// when the account server refuses its token: the soft gate removes the token only, the hard gate
// journals a revocation that removes device-lock vault, data key and token. Owns the one serial
// chain of the process on which token adoption, the 401 work and the teardown journal run.
// One per process, in the root container; reads its collaborators from there when it needs them.
class SessionTeardown final : public SignInPort, public std::enable_shared_from_this<SessionTeardown>
{
public:
    explicit SessionTeardown(Container& root);

    std::optional<SignInMark> mark() const override { return m_mark; }
    SignInMark currentMark() const noexcept { return m_mark; }
    bool handled() const noexcept { return m_handled; }
    bool hardHandled() const noexcept { return m_hard; }

    // Decides at once and starts the teardown without waiting for it. `rejectedToken` is the
    // token the server refused; a revocation is bound to it.
    QCoro::Task<void> handle(AuthFailureCode code, SignInMark mark, QString rejectedToken) override;

    // Saves the token and makes a new sign-in current; a failed keychain write keeps the old one.
    QCoro::Task<SignInMark> adoptToken(QString token);
    // Ends the sign-in of `mark` (if still current) and deletes its token.
    QCoro::Task<void> discardAdoptedToken(SignInMark mark);
    // Ends the current sign-in at once, without queuing.
    void markHandled();

    // The one serial chain: the action starts when everything queued before it has finished; its
    // failure goes to its caller only.
    template<typename T>
    QCoro::Task<T> serialized(std::function<QCoro::Task<T>()> action)
    {
        return m_chain.run<T>(std::move(action));
    }

private:
    QCoro::Task<void> tearDown(bool hard, SignInMark mark, LoginReason reason, QString rejectedToken);

    Container& m_root;
    SignInMark m_mark;
    bool m_handled = false;
    bool m_hard = false;
    SerialQueue m_chain;
};

// Every code but tokenInvalid takes the hard gate.
bool isHardGate(AuthFailureCode code);

}  // namespace sorvantik
