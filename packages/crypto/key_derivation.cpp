/*
 * Turns a password, PIN or set of recovery words into 32-byte keys. The named constructors only
 * fill in the inputs: secret, salt, cost and labels. Nothing is hashed until derive(), which runs
 * one costly Argon2id pass and then a cheap HKDF expansion per label.
 */
#include "packages/crypto/key_derivation.h"

#include "packages/crypto/primitives/hkdf_sha256.h"
#include "packages/crypto/secret_bytes.h"
#include "packages/crypto/primitives/secure_random.h"
#include "packages/crypto/strict_base64.h"

namespace sorvantik {

namespace {

constexpr int kKeyLength = 32;
constexpr int kSaltLength = 16;
// Shared by every recovery derivation; changing it changes the keys that the same words give.
constexpr char kRecoverySalt[] = "Qtemwodax_PLZ_Hefi_J8_";

}  // namespace

Argon2Params KeyDerivation::standardParams()
{
    return Argon2Params{4, 65536, 3, kKeyLength};
}

Argon2Params KeyDerivation::cheapParams()
{
    return Argon2Params{4, 32, 1, kKeyLength};
}

QString KeyDerivation::generateSalt()
{
    // 16 bytes become 24 Base64 characters, padding included.
    return QString::fromLatin1(secureRandomBytes(kSaltLength).toBase64());
}

KeyDerivation KeyDerivation::login(QString password, QString saltBase64, Argon2Params params)
{
    return KeyDerivation{.secret = std::move(password),
                         .normalise = true,
                         .saltBase64 = std::move(saltBase64),
                         .params = params,
                         .labels = {QByteArrayLiteral("sorvantik:auth-key:v1"), QByteArrayLiteral("sorvantik:kek:v1")}};
}

// Leaves normalise off, so the words are hashed exactly as passed in and must arrive in the same
// spelling each time.
KeyDerivation KeyDerivation::recovery(QString words, Argon2Params params)
{
    return KeyDerivation{
        .secret = std::move(words),
        .rawSalt = QByteArray(kRecoverySalt),
        .params = params,
        .labels = {QByteArrayLiteral("sorvantik:recovery-auth:v1"), QByteArrayLiteral("sorvantik:recovery-enc:v1")}};
}

KeyDerivation KeyDerivation::localKek(QString pin, QString saltBase64, Argon2Params params)
{
    return KeyDerivation{.secret = std::move(pin),
                         .normalise = true,
                         .saltBase64 = std::move(saltBase64),
                         .params = params,
                         .labels = {QByteArrayLiteral("sorvantik:local-kek:v1")}};
}

std::vector<QByteArray> KeyDerivation::derive() const
{
    const QString text = normalise ? secret.normalized(QString::NormalizationForm_C) : secret;
    // Held, not plain arrays: a salt that does not decode or an Argon2 run that fails still wipes them.
    const SecretBytes secretBytes = SecretBytes::fromUtf8(text);
    // A Base64 salt wins over rawSalt whenever it is set; rawSalt is then ignored.
    const QByteArray salt = saltBase64 ? decodeBase64Strict(saltBase64->toUtf8()) : rawSalt;
    const SecretBytes master(argon2id(secretBytes.view(), salt, params));
    std::vector<QByteArray> keys;
    for (const QByteArray& label : labels) {
        // The label is the only input that differs between the keys, so two equal labels would
        // give equal keys. Callers tell the keys apart by their position alone.
        keys.push_back(hkdfSha256(master.view(), {}, label, kKeyLength));
    }
    return keys;
}

}  // namespace sorvantik
