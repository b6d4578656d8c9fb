/*
 * Makes new accounts in two independent steps. accountWithPassword() turns a password into a salt
 * and an auth key on a worker thread and stores nothing; createAccount() checks a NewAccount, from
 * there or from elsewhere, and inserts it with verifiers instead of the keys. A caller that starts
 * from a password awaits the first and passes its result to the second.
 */
#include "server/auth/account_setup.h"

#include "packages/crypto/key_derivation.h"
#include "packages/crypto/secure_memory.h"
#include "server/auth/key_verifier.h"
#include "server/http/http_failure.h"

#include <QCoroFuture>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>

namespace sorvantik::server {

QString createAccount(ServerState& state, const NewAccount& account)
{
    // Normalised before both the lookup and the insert, so case or outer spaces cannot yield a
    // second account for one e-mail.
    const QString email = account.email.trimmed().toLower();
    // With the abort option a stray character makes the decoding fail instead of being skipped.
    // The decoded bytes serve only for the length check; the Base64 text is what gets stored.
    const auto salt = QByteArray::fromBase64Encoding(account.salt.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!email.contains(QLatin1Char('@')) || !salt || salt.decoded.size() != 16 || account.authKey.isEmpty()) {
        throw HttpFailure(400, QStringLiteral("bad_account"));
    }
    if (state.accounts.byEmail(email)) {
        throw HttpFailure(409, QStringLiteral("email_taken"));
    }
    Account stored;
    stored.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    stored.email = email;
    stored.salt = account.salt;
    stored.authVerifier = makeVerifier(account.authKey);
    // Without keys, the wrapped data keys and the recovery verifier stay as a fresh Account has
    // them.
    if (account.keys) {
        stored.encryptedDekPassword = account.keys->encryptedDekPassword;
        stored.encryptedDekRecovery = account.keys->encryptedDekRecovery;
        stored.recoveryVerifier = makeVerifier(account.keys->recoveryAuthKey);
    }
    stored.onboarded = account.onboarded;
    stored.acceptedTerms = state.config.legal.terms;
    stored.acceptedPrivacy = state.config.legal.privacy;
    state.accounts.insert(stored, state.clock.now().epochMillis());
    return stored.id;
}

QCoro::Task<NewAccount> accountWithPassword(QString email, QString password)
{
    NewAccount account;
    account.email = std::move(email);
    account.salt = KeyDerivation::generateSalt();
    // Argon2id takes a while: on a worker, so the listener keeps answering.
    struct Outcome
    {
        QString authKey;
        std::exception_ptr failure;
    };
    // Shared by the coroutine and the worker: the lambda holds its own pointer, so the result has
    // a place to go even if the coroutine is destroyed first.
    const auto outcome = std::make_shared<Outcome>();
    const QFuture<void> running = QtConcurrent::run(
        [derivation = KeyDerivation::login(std::move(password), account.salt, KeyDerivation::standardParams()),
         outcome] {
            try {
                std::vector<QByteArray> keys = derivation.derive();
                // Only the first derived key is kept, as Base64; then the raw bytes of all derived
                // keys are wiped.
                outcome->authKey = QString::fromLatin1(keys[0].toBase64());
                for (QByteArray& key : keys) {
                    secureWipe(key);
                }
            } catch (...) {
                // Carried across the thread boundary and rethrown after the wait, so the awaiting
                // caller sees the original exception.
                outcome->failure = std::current_exception();
            }
        });
    co_await running;
    // The worker has finished by now, so the outcome can be read without a lock.
    if (outcome->failure) {
        std::rethrow_exception(outcome->failure);
    }
    account.authKey = outcome->authKey;
    co_return account;
}

}  // namespace sorvantik::server
