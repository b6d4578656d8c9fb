/*
 * Seals a message to the holder of an X25519 key and opens it again. seal() uses a new key pair
 * for each message and returns its public half beside the wire, which open() needs to derive the
 * same key.
 */
#include "app/core/auth/web_login/web_login_box.h"

#include "app/core/auth/web_login/web_login_error.h"
#include "packages/crypto/crypto_error.h"
#include "packages/crypto/primitives/hkdf_sha256.h"
#include "packages/crypto/primitives/secure_random.h"
#include "packages/crypto/primitives/xchacha20_poly1305.h"

#include <utility>

namespace sorvantik {

namespace {

// Goes into the key derivation, so both ends must use the same bytes; after a change, older boxes
// no longer open.
const QByteArray kInfo = QByteArrayLiteral("Sorvantik_WebLogin_V1");

}  // namespace

// Sender and recipient each pass their own private key and the other's public key, and X25519
// gives both the same secret.
SecretBytes WebLoginBox::sharedKey(QByteArrayView privateKey, QByteArrayView remotePublicKey)
{
    const SecretBytes shared(X25519::sharedSecret(privateKey, remotePublicKey));
    return SecretBytes(hkdfSha256(shared.view(), {}, kInfo, XChaCha20Poly1305::kKeyLength));
}

WebLoginSealed WebLoginBox::seal(QByteArrayView plaintext, QByteArrayView recipientPublicKey)
{
    X25519KeyPair ephemeral = X25519::generateKeyPair();
    // Moves the private key out of the pair, so that no copy stays behind in it.
    const SecretBytes ephemeralPrivate(std::exchange(ephemeral.privateKey, {}));
    const SecretBytes key = sharedKey(ephemeralPrivate.view(), recipientPublicKey);
    QByteArray nonce = secureRandomBytes(XChaCha20Poly1305::kNonceLength);
    const QByteArray sealed = XChaCha20Poly1305::seal(key.view(), nonce, plaintext);
    return WebLoginSealed{ephemeral.publicKey, nonce + sealed};
}

SecretBytes WebLoginBox::open(QByteArrayView wire, QByteArrayView senderPublicKey, const X25519KeyPair& recipient)
{
    // Must come first, because first() and sliced() below require a view that is long enough.
    if (wire.size() < kMinimumWireLength) {
        throw WebLoginError(QStringLiteral("Web-Login-Paket zu kurz"));
    }
    try {
        const SecretBytes key = sharedKey(recipient.privateKey, senderPublicKey);
        return SecretBytes(XChaCha20Poly1305::open(key.view(), wire.first(XChaCha20Poly1305::kNonceLength),
                                                   wire.sliced(XChaCha20Poly1305::kNonceLength)));
    } catch (const CryptoError&) {
        throw WebLoginError(QStringLiteral("Web-Login-Paket lässt sich nicht öffnen"));
    }
}

}  // namespace sorvantik
