#include "server/auth/account_setup.h"

#include "app/core/security/key_management_service.h"
#include "packages/crypto/secure_memory.h"
#include "server/auth/key_verifier.h"
#include "server/http/http_failure.h"

#include <QUuid>

namespace sorvantik::server {

QString createAccount(ServerState& state, const NewAccount& account)
{
    const QString email = account.email.trimmed().toLower();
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
    const KeyManagementService keys;
    NewAccount account;
    account.email = std::move(email);
    account.salt = keys.generateSalt();
    auto deriving = keys.deriveLoginKeys(std::move(password), account.salt);
    LoginKeys derived = co_await deriving;
    account.authKey = derived.authKey;
    secureWipe(derived.kek);
    co_return account;
}

}  // namespace sorvantik::server
