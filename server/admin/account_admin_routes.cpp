/*
 * Serves the admin routes that create, inspect and change accounts, end sessions and set attempt
 * locks. Handlers that name an account resolve it through existing() first, so an unknown id ends
 * in a 404 before the body is read. Bad input is reported by throwing HttpFailure. Lasting state
 * sits in the shared ServerState; the class itself only refers to it.
 */
#include "server/admin/account_admin_routes.h"

#include "server/auth/account_setup.h"
#include "server/http/http_failure.h"
#include "server/http/wire_json.h"

namespace sorvantik::server {

namespace {

// The recovery/verify bucket counts by e-mail: it is asked before anyone is known.
QString limiterKey(const Account& account, AttemptBucket bucket)
{
    // Only the verify bucket uses the address, with a prefix that sets it apart from an id;
    // recovery and login use the account id. show and lock both build their key here, so a lock
    // set by one is found by the other.
    return bucket == AttemptBucket::verify ? QStringLiteral("email:") + account.email : account.id;
}

using Json = nlohmann::ordered_json;

Json textOrNull(const std::optional<QString>& value)
{
    // A default-constructed Json is null, so an absent value still appears in the answer under its
    // key.
    return value ? Json(value->toStdString()) : Json();
}

// Turns a JSON value into a column value: null clears the text, a string is stored as it is, even
// when empty, and other types give a 400.
QVariant nullableText(const Json& value)
{
    if (value.is_null()) {
        return ServerStore::text(std::nullopt);
    }
    if (!value.is_string()) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    return QString::fromStdString(value.get<std::string>());
}

bool flag(const Json& value)
{
    // Accepts only true and false; null, 0 or "true" give a 400 instead of being converted.
    if (!value.is_boolean()) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    return value.get<bool>();
}

}  // namespace

// Keeps a reference, so the state must outlive this object and the requests it handles.
AccountAdminRoutes::AccountAdminRoutes(ServerState& state)
    : m_state(state)
{
}

void AccountAdminRoutes::install(Router& router)
{
    // The {} segment reaches the handler as params.value(0). It is an account id everywhere except
    // in the expire route, where it is a session id.
    router.add(QStringLiteral("POST"), QStringLiteral("/admin/accounts"), bound(this, &AccountAdminRoutes::create));
    router.add(QStringLiteral("GET"), QStringLiteral("/admin/accounts/{}"), bound(this, &AccountAdminRoutes::show));
    router.add(QStringLiteral("PATCH"), QStringLiteral("/admin/accounts/{}"), bound(this, &AccountAdminRoutes::patch));
    router.add(QStringLiteral("POST"), QStringLiteral("/admin/accounts/{}/revoke"),
               bound(this, &AccountAdminRoutes::revoke));
    router.add(QStringLiteral("POST"), QStringLiteral("/admin/sessions/{}/expire"),
               bound(this, &AccountAdminRoutes::expire));
    router.add(QStringLiteral("POST"), QStringLiteral("/admin/accounts/{}/lock"),
               bound(this, &AccountAdminRoutes::lock));
}

// Returns a copy, so a handler keeps the values read at its start even after it has written new
// ones to the store.
Account AccountAdminRoutes::existing(const QString& id) const
{
    auto account = m_state.accounts.byId(id);
    if (!account) {
        throw HttpFailure(404, QStringLiteral("unknown_account"));
    }
    return *account;
}

QCoro::Task<HttpResponse> AccountAdminRoutes::create(HttpRequest request, QStringList)
{
    const Json body = request.jsonObject();
    NewAccount account;
    // Two ways to create an account: from a plain password, with the key material derived here, or
    // from a salt and auth key the caller has already worked out. When a password is present, salt
    // and auth_key in the body are not read.
    if (body.contains("password")) {
        auto deriving = accountWithPassword(requiredText(body, "email"), requiredText(body, "password"));
        // The assignment replaces the whole account, so keys and onboarded must be set after it.
        account = co_await deriving;
    } else {
        account.email = requiredText(body, "email");
        account.salt = requiredText(body, "salt");
        account.authKey = requiredText(body, "auth_key");
    }
    // The check must come before the access: operator[] on a const Json requires the key to exist.
    // Once keys is given, all three entries are asked for; without it the account has none.
    if (body.contains("keys")) {
        const Json& keys = body["keys"];
        account.keys =
            AccountKeys{requiredText(keys, "encrypted_dek_password"), requiredText(keys, "encrypted_dek_recovery"),
                        requiredText(keys, "recovery_auth_key")};
    }
    // A missing onboarded counts as false, while one that is present but not a boolean gives a
    // 400.
    account.onboarded = body.contains("onboarded") && flag(body["onboarded"]);
    co_return HttpResponse::json(200, {{"id", createAccount(m_state, account).toStdString()}});
}

// Collects the account's state, its sessions and its locks into one answer. Of the key material it
// reports only whether an encrypted key for the password exists, never the salt, auth key or
// wrapped keys.
QCoro::Task<HttpResponse> AccountAdminRoutes::show(HttpRequest, QStringList params)
{
    const Account account = existing(params.value(0));
    Json sessions = Json::array();
    // Lists what the store returns for the account without filtering, so a session with a revoked
    // text is shown along with the others.
    for (const Session& session : m_state.sessions.ofAccount(account.id)) {
        sessions.push_back({{"sid", session.id.toStdString()},
                            {"client_id", textOrNull(session.clientId)},
                            {"label", session.label.toStdString()},
                            {"created_ms", session.createdMs},
                            {"expires_ms", session.expiresMs},
                            {"revoked", textOrNull(session.revokedDetail)}});
    }
    Json locks = Json::object();
    for (const AttemptBucket bucket : {AttemptBucket::recovery, AttemptBucket::login, AttemptBucket::verify}) {
        // Each bucket needs its own key, since verify counts under a different one. A lock appears
        // as its number of seconds, and a bucket without one as null.
        const auto seconds = m_state.limiter.lockedFor(limiterKey(account, bucket), bucket);
        locks[bucketName(bucket).toStdString()] = seconds ? Json(*seconds) : Json();
    }
    co_return HttpResponse::json(
        200, {{"id", account.id.toStdString()},
              {"email", account.email.toStdString()},
              {"onboarded", account.onboarded},
              {"recovery_verified", account.recoveryVerified},
              {"disabled", account.disabled},
              {"has_keys", account.encryptedDekPassword.has_value()},
              {"encryption_check", textOrNull(account.encryptionCheck)},
              {"deletion_scheduled_for", textOrNull(account.deletionScheduledFor)},
              {"accepted_versions",
               {{"terms", textOrNull(account.acceptedTerms)}, {"privacy", textOrNull(account.acceptedPrivacy)}}},
              {"sessions", sessions},
              {"locks", locks}});
}

// Changes just the columns named in the body; an empty object changes nothing and still gets a
// 200.
QCoro::Task<HttpResponse> AccountAdminRoutes::patch(HttpRequest request, QStringList params)
{
    const Account account = existing(params.value(0));
    const Json body = request.jsonObject();
    // Keys are checked while they are written, so a bad one can turn up after earlier columns were
    // set. The transaction holds all these writes together, and the exception leaves through it.
    m_state.store.transaction([&] {
        for (const auto& [key, value] : body.items()) {
            if (key == "disabled") {
                m_state.accounts.set(account.id, AccountColumn::disabled, flag(value));
            } else if (key == "recovery_verified") {
                m_state.accounts.set(account.id, AccountColumn::recoveryVerified, flag(value));
            } else if (key == "onboarded") {
                m_state.accounts.set(account.id, AccountColumn::onboarded, flag(value));
            } else if (key == "email") {
                // Trimmed and lowercased before storing, so that spellings differing only in case
                // or outer spaces end up the same.
                m_state.accounts.set(account.id, AccountColumn::email, requiredText(body, "email").trimmed().toLower());
            } else if (key == "deletion_scheduled_for") {
                // null is a valid value here and takes the scheduled deletion back; the boolean
                // columns above refuse it.
                m_state.accounts.set(account.id, AccountColumn::deletionScheduledFor, nullableText(value));
            } else if (key == "encryption_check") {
                m_state.accounts.set(account.id, AccountColumn::encryptionCheck, nullableText(value));
            } else if (key == "accepted_versions" && value.is_object()) {
                if (value.contains("terms")) {
                    m_state.accounts.set(account.id, AccountColumn::acceptedTerms, nullableText(value["terms"]));
                }
                if (value.contains("privacy")) {
                    m_state.accounts.set(account.id, AccountColumn::acceptedPrivacy, nullableText(value["privacy"]));
                }
            } else {
                throw HttpFailure(400, QStringLiteral("unknown_flag"));
            }
        }
    });
    co_return HttpResponse::json(200, Json::object());
}

// Ends one session, the sessions of one device or all sessions of the account, depending on scope.
// Each scope reads only the extra field it needs: sid, client_id or none.
QCoro::Task<HttpResponse> AccountAdminRoutes::revoke(HttpRequest request, QStringList params)
{
    const Account account = existing(params.value(0));
    const Json body = request.jsonObject();
    // scope and detail are both read before the branches, so a request lacking either fails before
    // a session is touched.
    const QString scope = requiredText(body, "scope");
    const QString detail = requiredText(body, "detail");
    if (scope == QLatin1String("session")) {
        m_state.sessions.revoke(requiredText(body, "sid"), detail);
    } else if (scope == QLatin1String("device")) {
        m_state.sessions.revokeDevice(account.id, requiredText(body, "client_id"), detail);
    } else if (scope == QLatin1String("all")) {
        m_state.sessions.revokeAll(account.id, detail);
    } else {
        // Scopes are matched exactly, so "All" is refused like any unknown word.
        throw HttpFailure(400, QStringLiteral("bad_scope"));
    }
    co_return HttpResponse::json(200, Json::object());
}

QCoro::Task<HttpResponse> AccountAdminRoutes::expire(HttpRequest, QStringList params)
{
    // Checked first so that a mistyped id is answered with a 404 and not with an empty success.
    if (!m_state.sessions.byId(params.value(0))) {
        throw HttpFailure(404, QStringLiteral("unknown_session"));
    }
    // Uses the state's clock, not the system time directly, and passes milliseconds, the unit of
    // the expires_ms that show reports.
    m_state.sessions.expire(params.value(0), m_state.clock.now().epochMillis());
    co_return HttpResponse::json(200, Json::object());
}

QCoro::Task<HttpResponse> AccountAdminRoutes::lock(HttpRequest request, QStringList params)
{
    const Account account = existing(params.value(0));
    const Json body = request.jsonObject();
    const auto bucket = bucketNamed(requiredText(body, "bucket"));
    // A missing seconds becomes null and goes through the same check as a wrong value. The bounds
    // are 0 and ten years of 365 days, 315,360,000 seconds.
    const auto seconds = integerIn(body.value("seconds", Json()), 0, 10LL * 365 * 24 * 3600);
    // Both values are optional and are dereferenced below, so an unknown bucket or unusable
    // seconds must stop here.
    if (!bucket || !seconds) {
        throw HttpFailure(400, QStringLiteral("bad_request"));
    }
    m_state.limiter.lock(limiterKey(account, *bucket), *bucket, *seconds);
    co_return HttpResponse::json(200, Json::object());
}

}  // namespace sorvantik::server
