#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace sorvantik::server {

// Equal bytes, compared in time that does not depend on where they differ.
bool sameBytes(QByteArrayView a, QByteArrayView b);

// What the server keeps of an auth key (of a password or of the recovery words): a fresh salt
// and the SHA-256 of salt and key, "v1$<salt>$<hash>". The keys are Argon2id outputs, so one
// salted hash is enough; the key itself is never stored.
QString makeVerifier(const QString& authKey);
bool verifierMatches(const std::optional<QString>& verifier, const QString& authKey);

}  // namespace sorvantik::server
