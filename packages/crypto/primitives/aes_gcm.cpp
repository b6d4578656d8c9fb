/*
 * One-shot AES-256-GCM: each call builds a context for its key, sizes the result and lets the
 * context do the work and the checks.
 */
#include "packages/crypto/primitives/aes_gcm.h"

#include "packages/crypto/primitives/aes_gcm_context.h"

namespace sorvantik {

QByteArray AesGcm::seal(QByteArrayView key, QByteArrayView nonce, QByteArrayView plaintext,
                        QByteArrayView associatedData)
{
    AesGcmContext context(key);
    QByteArray out(plaintext.size() + kTagLength, Qt::Uninitialized);
    context.seal(nonce, plaintext, {associatedData}, out.data());
    return out;
}

QByteArray AesGcm::open(QByteArrayView key, QByteArrayView nonce, QByteArrayView sealed, QByteArrayView associatedData)
{
    AesGcmContext context(key);
    // An input of 10 bytes would give a size of -6; clamped to 0, it reaches open(), which throws.
    QByteArray out(qMax<qsizetype>(sealed.size() - kTagLength, 0), Qt::Uninitialized);
    context.open(nonce, sealed, {associatedData}, out.data());
    return out;
}

}  // namespace sorvantik
