/*
 * Handles the requests that check or replace an account's key material. Anonymous recovery takes
 * two calls: recoveryVerify trades the recovery key for the wrapped key and a short-lived token,
 * and recoveryReset spends that token to set new password credentials. The other handlers
 * authenticate the caller first, and where a key must be proved they go through requireKey, which
 * ties the verifier to a limiter bucket. Columns that belong together are written in one
 * transaction.
 */
#include "server/auth/key_routes.h"

#include "packages/crypto/primitives/secure_random.h"
#include "packages/crypto/primitives/sha256.h"
#include "server/auth/bearer_gate.h"
#include "server/auth/key_verifier.h"
#include "server/http/http_failure.h"

namespace sorvantik::server {

namespace {

constexpr qint64 kRecoveryTokenSeconds = 15 * 60;

// The table holds this digest in place of the token, so its rows alone do not give a usable token.
// It is unsalted because recoveryReset must find the row by computing the same digest again.
QString tokenDigest(const QString& token)
{
    return QString::fromLatin1(sha256(token.toUtf8()).toHex());
}

void requireSalt(const QString& salt)
{
    // A stray character fails the decoding instead of being skipped, and the size is counted after
    // decoding: 16 characters of text hold only 12 bytes and are refused.
    const auto decoded = QByteArray::fromBase64Encoding(salt.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 16) {
        throw HttpFailure(400, QStringLiteral("bad_salt"));
    }
}

}  // namespace

KeyRoutes::KeyRoutes(ServerState& state)
    : m_state(state)
{
}

void KeyRoutes::install(Router& router)
{
    const QString post = QStringLiteral("POST");
    router.add(post, QStringLiteral("/auth/recovery/verify"), bound(this, &KeyRoutes::recoveryVerify));
    router.add(post, QStringLiteral("/auth/recovery/reset"), bound(this, &KeyRoutes::recoveryReset));
    router.add(post, QStringLiteral("/auth/recovery/check"), bound(this, &KeyRoutes::recoveryCheck));
    router.add(post, QStringLiteral("/auth/recovery/rotate"), bound(this, &KeyRoutes::recoveryRotate));
    router.add(post, QStringLiteral("/auth/reauth/check"), bound(this, &KeyRoutes::reauthCheck));
    router.add(post, QStringLiteral("/auth/crypto-bootstrap"), bound(this, &KeyRoutes::cryptoBootstrap));
    router.add(post, QStringLiteral("/auth/change-password"), bound(this, &KeyRoutes::changePassword));
}

// The lock is tested before the key, so a locked bucket refuses even the right one. A mismatch is
// counted before the throw, and a match empties the bucket. An account without a verifier cannot
// match, so its attempts count as failures too.
void KeyRoutes::requireKey(const Account& account, const std::optional<QString>& verifier, const QString& key,
                           AttemptBucket bucket, int failureStatus, const QString& failureDetail)
{
    m_state.limiter.throwIfLocked(account.id, bucket);
    if (!verifierMatches(verifier, key)) {
        m_state.limiter.recordFailure(account.id, bucket);
        throw HttpFailure(failureStatus, failureDetail);
    }
    m_state.limiter.clear(account.id, bucket);
}

QCoro::Task<HttpResponse> KeyRoutes::recoveryVerify(HttpRequest request, QStringList)
{
    const auto body = request.jsonObject();
    // Limiter key and account lookup both use this trimmed lower-case form, so changing the case
    // or spacing of an e-mail does not start a fresh count.
    const QString email = requiredText(body, "email").trimmed().toLower();
    const QString key = requiredText(body, "recovery_auth_key");
    // Counted per e-mail and per address, known e-mail or not, in a bucket of its own.
    const QString byEmail = QStringLiteral("email:") + email;
    const QString byAddress = QStringLiteral("address:") + request.peerAddress;
    m_state.limiter.throwIfLocked(byEmail, AttemptBucket::verify);
    m_state.limiter.throwIfLocked(byAddress, AttemptBucket::verify);
    const auto account = m_state.accounts.byEmail(email);
    // An unknown e-mail, an account without a recovery-wrapped key and a wrong key get the same
    // status and detail.
    if (!account || !account->encryptedDekRecovery || !verifierMatches(account->recoveryVerifier, key)) {
        m_state.limiter.recordFailure(byEmail, AttemptBucket::verify);
        m_state.limiter.recordFailure(byAddress, AttemptBucket::verify);
        co_return HttpResponse::error(401, QStringLiteral("invalid_credentials"));
    }
    // Only the e-mail's count is emptied. The address keeps its failures, so one success does not
    // wipe out what it tried against other accounts.
    m_state.limiter.clear(byEmail, AttemptBucket::verify);
    // 32 random bytes become 43 URL-safe characters without padding.
    const QString token = QString::fromLatin1(
        secureRandomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // The end is stored in milliseconds: 15 * 60 = 900 seconds, so 900,000 ms from now.
    m_state.store.execute(
        QStringLiteral("INSERT INTO recovery_tokens (token_hash, account_id, expires_ms) VALUES (?, ?, ?)"),
        {tokenDigest(token), account->id, qint64(m_state.clock.now().epochMillis() + kRecoveryTokenSeconds * 1000)});
    co_return HttpResponse::json(200, {{"encrypted_dek_recovery", account->encryptedDekRecovery->toStdString()},
                                       {"recovery_token", token.toStdString()}});
}

QCoro::Task<HttpResponse> KeyRoutes::recoveryReset(HttpRequest request, QStringList)
{
    const auto body = request.jsonObject();
    const QString digest = tokenDigest(requiredText(body, "recovery_token"));
    const QString salt = requiredText(body, "salt");
    const QString authHash = requiredText(body, "auth_hash");
    const QString wrapped = requiredText(body, "encrypted_dek_password");
    // Checked ahead of the transaction, which uses up the token: a malformed salt leaves the token
    // in place for another try.
    requireSalt(salt);
    bool used = false;
    m_state.store.transaction([&] {
        const auto row = m_state.store.selectOne(
            QStringLiteral("SELECT account_id, expires_ms FROM recovery_tokens WHERE token_hash = ?"), {digest});
        // Single use: the token is gone whether or not it was still valid.
        m_state.store.execute(QStringLiteral("DELETE FROM recovery_tokens WHERE token_hash = ?"), {digest});
        // Leaves by a plain return, not a throw, so that the deletion above stands; the refusal
        // travels out through `used`. A token is refused from the exact millisecond of its end.
        if (!row || row->value(QStringLiteral("expires_ms")).toLongLong() <= m_state.clock.now().epochMillis()) {
            return;
        }
        const QString accountId = row->value(QStringLiteral("account_id")).toString();
        m_state.accounts.set(accountId, AccountColumn::salt, salt);
        m_state.accounts.set(accountId, AccountColumn::authVerifier, makeVerifier(authHash));
        m_state.accounts.set(accountId, AccountColumn::encryptedDekPassword, wrapped);
        // The token was handed out only after the recovery key matched, so the words count as
        // verified.
        m_state.accounts.set(accountId, AccountColumn::recoveryVerified, true);
        // No session is spared, unlike in changePassword: this request comes without one.
        m_state.sessions.revokeAll(accountId, QStringLiteral("credentials_changed"));
        // Failed guesses at the old password must not keep the owner from signing in with the new
        // one.
        m_state.limiter.clear(accountId, AttemptBucket::login);
        used = true;
    });
    co_return used ? HttpResponse::empty(204) : HttpResponse::error(401, QStringLiteral("recovery_token_invalid"));
}

QCoro::Task<HttpResponse> KeyRoutes::recoveryCheck(HttpRequest request, QStringList)
{
    const Caller caller = authenticate(m_state, request);
    const QString key = requiredText(request.jsonObject(), "recovery_auth_key");
    // 422 keeps a wrong key apart from the 401 of a refused token.
    requireKey(caller.account, caller.account.recoveryVerifier, key, AttemptBucket::recovery, 422,
               QStringLiteral("recovery_key_wrong"));
    m_state.accounts.set(caller.account.id, AccountColumn::recoveryVerified, true);
    co_return HttpResponse::empty(204);
}

// Asks for the password and not for the old words, so an account whose words are lost can get new
// ones. A wrong password counts in the recovery bucket and does not lock sign-in.
QCoro::Task<HttpResponse> KeyRoutes::recoveryRotate(HttpRequest request, QStringList)
{
    const Caller caller = authenticate(m_state, request);
    const auto body = request.jsonObject();
    const QString wrapped = requiredText(body, "encrypted_dek_recovery");
    const QString recoveryKey = requiredText(body, "recovery_auth_key");
    const QString authHash = requiredText(body, "auth_hash");
    requireKey(caller.account, caller.account.authVerifier, authHash, AttemptBucket::recovery, 422,
               QStringLiteral("wrong_password"));
    // The wrapped key and the verifier must belong to the same words: with one old and one new,
    // recovery would either refuse the words or hand out a key they cannot open.
    m_state.store.transaction([&] {
        m_state.accounts.set(caller.account.id, AccountColumn::encryptedDekRecovery, wrapped);
        m_state.accounts.set(caller.account.id, AccountColumn::recoveryVerifier, makeVerifier(recoveryKey));
        m_state.accounts.set(caller.account.id, AccountColumn::recoveryVerified, true);
    });
    co_return HttpResponse::empty(204);
}

// Proves the password and changes no account column. Failures add up with those of recoveryCheck
// and recoveryRotate, which use the same bucket.
QCoro::Task<HttpResponse> KeyRoutes::reauthCheck(HttpRequest request, QStringList)
{
    const Caller caller = authenticate(m_state, request);
    const QString authHash = requiredText(request.jsonObject(), "auth_hash");
    requireKey(caller.account, caller.account.authVerifier, authHash, AttemptBucket::recovery, 422,
               QStringLiteral("wrong_password"));
    co_return HttpResponse::empty(204);
}

QCoro::Task<HttpResponse> KeyRoutes::cryptoBootstrap(HttpRequest request, QStringList)
{
    const Caller caller = authenticate(m_state, request);
    const auto body = request.jsonObject();
    const QString byPassword = requiredText(body, "encrypted_dek_password");
    const QString byRecovery = requiredText(body, "encrypted_dek_recovery");
    const QString recoveryKey = requiredText(body, "recovery_auth_key");
    // Set-up is for accounts without a password-wrapped key; an account that has one is answered
    // 409 and keeps its keys.
    if (caller.account.encryptedDekPassword) {
        co_return HttpResponse::error(409, QStringLiteral("crypto_already_set_up"));
    }
    m_state.store.transaction([&] {
        m_state.accounts.set(caller.account.id, AccountColumn::encryptedDekPassword, byPassword);
        m_state.accounts.set(caller.account.id, AccountColumn::encryptedDekRecovery, byRecovery);
        m_state.accounts.set(caller.account.id, AccountColumn::recoveryVerifier, makeVerifier(recoveryKey));
        // The client has only sent the key of the words so far; a later recoveryCheck that matches
        // turns this to true.
        m_state.accounts.set(caller.account.id, AccountColumn::recoveryVerified, false);
    });
    co_return HttpResponse::empty(204);
}

QCoro::Task<HttpResponse> KeyRoutes::changePassword(HttpRequest request, QStringList)
{
    // Here 401 means "old password wrong", so a token the gate refuses answers 403 instead.
    const Caller caller = [&] {
        try {
            return authenticate(m_state, request);
        } catch (const HttpFailure& failure) {
            // Only the status is replaced, so the body still tells the cause: an expired token
            // arrives as 403 with "token_expired".
            HttpResponse response = failure.response();
            response.status = 403;
            throw HttpFailure(response);
        }
    }();
    const auto body = request.jsonObject();
    const QString oldHash = requiredText(body, "old_auth_hash");
    const QString salt = requiredText(body, "salt");
    const QString authHash = requiredText(body, "auth_hash");
    const QString wrapped = requiredText(body, "encrypted_dek_password");
    // A client that leaves the field out stays signed in here; with false, the calling session is
    // revoked like the others.
    const bool keepSession = body.value("keep_session", true);
    requireSalt(salt);
    // Uses the login bucket, so wrong old passwords sent here and failed sign-ins count towards
    // one limit.
    requireKey(caller.account, caller.account.authVerifier, oldHash, AttemptBucket::login, 401,
               QStringLiteral("invalid_credentials"));
    // Salt, verifier and wrapped key change together: a client that lost the answer asks for the
    // salt and must find either the old set or the new one.
    m_state.store.transaction([&] {
        m_state.accounts.set(caller.account.id, AccountColumn::salt, salt);
        m_state.accounts.set(caller.account.id, AccountColumn::authVerifier, makeVerifier(authHash));
        m_state.accounts.set(caller.account.id, AccountColumn::encryptedDekPassword, wrapped);
        m_state.sessions.revokeAll(caller.account.id, QStringLiteral("credentials_changed"),
                                   keepSession ? std::optional(caller.session.id) : std::nullopt);
    });
    co_return HttpResponse::empty(204);
}

}  // namespace sorvantik::server
