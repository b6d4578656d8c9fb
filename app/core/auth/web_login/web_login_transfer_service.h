#pragma once

#include "app/core/auth/web_login/i_web_login_transfer.h"

namespace sorvantik {

class Container;

// Spawns a browser session, seals {"dek","auth_token"} to the receiver and submits it under the
// session id. Reads the session's data key and the account endpoints from its container at call
// time.
class WebLoginTransferService final : public IWebLoginTransfer
{
public:
    explicit WebLoginTransferService(Container& container);

    QCoro::Task<void> transfer(QByteArray recipientPublicKey, QString sid) override;

private:
    Container& m_container;
};

}  // namespace sorvantik
