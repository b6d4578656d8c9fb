/*
 * Builds and checks the stored form of an auth key. Both sides must hash the same input, the raw
 * salt bytes followed by the key's UTF-8.
 */
#include "server/auth/key_verifier.h"

#include "packages/crypto/primitives/secure_random.h"
#include "packages/crypto/primitives/sha256.h"

#include <QStringList>

namespace sorvantik::server {

bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size()) {
        return false;
    }
    // Differing bits pile up here while the loop runs to the end: 0x41 against 0x43 leaves 0x02,
    // so the result is false.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

QString makeVerifier(const QString& authKey)
{
    const QByteArray salt = secureRandomBytes(16);
    return QStringLiteral("v1$") + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
           + QString::fromLatin1(sha256(salt + authKey.toUtf8()).toBase64());
}

bool verifierMatches(const std::optional<QString>& verifier, const QString& authKey)
{
    if (!verifier || authKey.isEmpty()) {
        return false;
    }
    // Base64 has no '$', so a well-formed verifier splits into exactly three parts.
    const QStringList parts = verifier->split(QLatin1Char('$'));
    if (parts.size() != 3 || parts[0] != QLatin1String("v1")) {
        return false;
    }
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
    return sameBytes(sha256(salt + authKey.toUtf8()), expected);
}

}  // namespace sorvantik::server
