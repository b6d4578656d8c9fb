/*
 * Hashes a public key and prints the start of the digest as decimal groups; the second function
 * formats a digest the caller already has.
 */
#include "app/core/auth/web_login/web_login_fingerprint.h"

#include "packages/core/app_error.h"
#include "packages/crypto/primitives/sha256.h"

#include <QStringList>

namespace sorvantik {

QString webLoginFingerprint(QByteArrayView publicKey)
{
    return webLoginFingerprintOfDigest(sha256(publicKey));
}

QString webLoginFingerprintOfDigest(QByteArrayView digest)
{
    if (digest.size() < 8) {
        throw ArgumentError(QStringLiteral("Prüfsumme zu kurz"), QStringLiteral("digest"));
    }
    QStringList groups;
    for (int i = 0; i < 8; i += 2) {
        // char may be signed, so the cast keeps 0xff at 255; bytes 0x01 0x02 give 258, printed
        // "00258".
        const auto high = static_cast<quint8>(digest[i]);
        const auto low = static_cast<quint8>(digest[i + 1]);
        groups.append(QStringLiteral("%1").arg((high << 8) | low, 5, 10, QLatin1Char('0')));
    }
    return groups.join(QStringLiteral(" - "));
}

}  // namespace sorvantik
