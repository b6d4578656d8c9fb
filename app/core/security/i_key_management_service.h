#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace sorvantik {

// What the password derivation gives: the proof sent to the server in place of the password,
// and the key that wraps the data key.
struct LoginKeys
{
    QString authKey;  // Base64 of 32 bytes
    QByteArray kek;   // 32 bytes
};

// What the recovery words derive: their proof for the server and the key that wraps the data key.
struct RecoveryKeys
{
    QString authKey;           // Base64 of 32 bytes
    QByteArray encryptionKey;  // 32 bytes
};

// The key hierarchy: derivations (on a background worker), salts, data keys, recovery words and
// the wrapping of the data key. Whoever receives key bytes wipes them when done (secureWipe).
class IKeyManagementService
{
public:
    virtual ~IKeyManagementService() = default;

    // `salt` is the account's Base64 salt from the server.
    virtual QCoro::Task<LoginKeys> deriveLoginKeys(QString password, QString salt) const = 0;
    // The twelve words as given: callers normalise first.
    virtual QCoro::Task<RecoveryKeys> deriveRecoveryKeys(QString words) const = 0;
    // `salt` is the vault's Base64 salt.
    virtual QCoro::Task<QByteArray> deriveLocalKek(QString pin, QString salt) const = 0;
    // Readies the next derivation's working memory in the background while a password is typed;
    // without it the derivation still runs, only slower.
    virtual void prepareDerivation() const {}

    // Base64 of 16 fresh random bytes.
    virtual QString generateSalt() const = 0;
    // 32 fresh random bytes: a new account's data key.
    virtual QByteArray generateDek() const = 0;
    // Twelve BIP-39 words from 128 bits of fresh entropy, joined by single spaces.
    virtual QString generateRecoveryWords() const = 0;

    // The data key sealed under `key` (32 bytes) as a dekWrapV1 envelope.
    virtual QString encryptDEK(const QByteArray& dek, const QByteArray& key) const = 0;
    // Throws DecryptFailure for a wrong key (as DecryptCorrupt), a damaged text or another format.
    virtual QByteArray decryptDEK(const QString& wrapped, const QByteArray& key) const = 0;
};

}  // namespace sorvantik
