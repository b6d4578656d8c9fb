#pragma once

#include "packages/crypto/secret_bytes.h"
#include "packages/crypto/primitives/x25519.h"

#include <QByteArray>
#include <QByteArrayView>

namespace sorvantik {

// A sealed hand-over: the sender's ephemeral public key and nonce ‖ ciphertext ‖ tag.
struct WebLoginSealed
{
    QByteArray senderPublicKey;
    QByteArray wire;
};

// The sealed box of the web login: X25519 between a fresh ephemeral pair and the recipient,
// HKDF-SHA256 (empty salt, info "Sorvantik_WebLogin_V1", 32 bytes), XChaCha20-Poly1305 with a
// random 24-byte nonce and no associated data. Private keys, shared secrets and derived keys
// are wiped after use.
class WebLoginBox
{
public:
    static constexpr int kMinimumWireLength = 40;

    // A new ephemeral key pair for every call. Throws CryptoError for a recipient key that is
    // not a valid 32-byte public key.
    static WebLoginSealed seal(QByteArrayView plaintext, QByteArrayView recipientPublicKey);
    // The plaintext; throws WebLoginError for a wire under 40 bytes or one that does not open
    // with this key pair.
    static SecretBytes open(QByteArrayView wire, QByteArrayView senderPublicKey, const X25519KeyPair& recipient);

private:
    static SecretBytes sharedKey(QByteArrayView privateKey, QByteArrayView remotePublicKey);
};

}  // namespace sorvantik
