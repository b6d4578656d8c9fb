/*
 * Carries out the sender's half of the web login: the token from the spawned session goes into the
 * sealed text, and the sealed text into the submission. An exception in one step ends the task
 * before the next.
 */
#include "app/core/auth/web_login/web_login_transfer_service.h"

#include "app/core/auth/web_login/web_login_box.h"
#include "app/core/auth/web_login/web_login_hand_over.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/core_providers.h"
#include "packages/injection/container.h"

namespace sorvantik {

WebLoginTransferService::WebLoginTransferService(Container& container)
    : m_container(container)
{
}

// The parameters are values because the coroutine still needs them after its first wait.
QCoro::Task<void> WebLoginTransferService::transfer(QByteArray recipientPublicKey, QString sid)
{
    // Everything is read before the first wait: the container may be gone afterwards.
    const SessionKey key = m_container.read(dekProvider);
    const std::shared_ptr<AuthApi> api = m_container.read(authApiProvider);
    auto spawning = api->spawnWebSession();
    const QString token = co_await std::move(spawning);
    WebLoginSealed sealed;
    {
        // The block ends the plaintext's life before the wait for the submission; only the sealed
        // form is needed then.
        const SecretBytes plaintext = WebLoginHandOver{key->toBase64Text(), token}.encode();
        sealed = WebLoginBox::seal(plaintext.view(), recipientPublicKey);
    }
    auto submitting = api->submitWebLogin(QString::fromLatin1(sealed.wire.toBase64()),
                                          QString::fromLatin1(sealed.senderPublicKey.toBase64()), sid);
    co_await std::move(submitting);
}

}  // namespace sorvantik
