#pragma once

#include "packages/crypto/primitives/argon2id.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace sorvantik {

// One derivation: Argon2id over the secret, then one HKDF-SHA256 key of 32 bytes per label. The
// App and the account server derive a login key with the same input, so both hold it here.
struct KeyDerivation
{
    QString secret;
    bool normalise = false;  // NFC before hashing: typed passwords and PINs
    QByteArray rawSalt;
    std::optional<QString> saltBase64;  // decoded when derived, instead of rawSalt
    Argon2Params params;
    std::vector<QByteArray> labels;

    // Parallelism 4, 65,536 KiB, 3 passes, 32 bytes.
    static Argon2Params standardParams();
    // The same code path at negligible cost, for tests of the components above this one.
    static Argon2Params cheapParams();
    // A new account salt: 16 random bytes as Base64.
    static QString generateSalt();

    // Keys: the auth key (sent at sign-in), then the key that wraps the data key.
    static KeyDerivation login(QString password, QString saltBase64, Argon2Params params);
    // Keys: the recovery auth key, then the recovery wrapping key. Recovery words have no account salt.
    static KeyDerivation recovery(QString words, Argon2Params params);
    // Key: the PIN lock's key.
    static KeyDerivation localKek(QString pin, QString saltBase64, Argon2Params params);

    // One key per label, in label order. Throws CryptoError on a salt that does not decode.
    std::vector<QByteArray> derive() const;
};

}  // namespace sorvantik
